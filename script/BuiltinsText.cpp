#include "BuiltinsText.h"

#include "Lexer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

namespace qvn {

namespace {

// The value of c as a digit of any radix up to 36, or 99.
int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// strtoul without its sign and locale extras: blanks, the 0x prefix for radix 16, digits.
double UnsignedDigits(std::string_view t, int radix) {
    size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    if (radix == 16 && i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) i += 2;
    unsigned long long value = 0;
    for (; i < t.size() && DigitValue(t[i]) < radix; ++i) {
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(DigitValue(t[i]));
        if (value > 4294967295ULL) return 4294967295.0;
    }
    return static_cast<double>(value);
}

char HexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

int HexValue(char c) {
    const int v = DigitValue(c);
    return v < 16 ? v : -1;
}

}  // namespace

int ClampedAtoi(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1LL + INT_MAX) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int SaturatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> PositionArgument(double value) {
    if (value >= 2147483647.0) return std::nullopt;
    return SaturatedInt(value);
}

double ParseIntText(std::string_view text, std::optional<std::string_view> radixText) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int radix = radixText ? ClampedAtoi(*radixText) : 0;
    if (radix > 0 && (radix < 2 || radix > 36)) return std::nan("");
    if (radix <= 0) {
        if (text.starts_with("0x")) radix = 16;
        else if (text.starts_with("0")) radix = 8;
        else radix = 10;
    }
    const double value = UnsignedDigits(text, radix);
    return negative ? -value : value;
}

namespace {

// Bytes escape keeps as they are: letters and digits.
struct KeptBytes {
    bool kept[256] = {};
    constexpr KeptBytes() {
        for (int c = 0; c < 256; ++c) kept[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
};
constexpr KeptBytes kKept;

}  // namespace

size_t EscapedLength(std::string_view text) {
    size_t length = 0;
    for (char c : text) length += kKept.kept[static_cast<unsigned char>(c)] ? 1 : 3;
    return length;
}

// Through a small buffer: the text grows by appends of many bytes.
void EscapePart(std::string_view text, std::string& out) {
    constexpr size_t kAtOnce = 1024;
    char buffer[3 * kAtOnce];
    for (size_t i = 0; i < text.size(); i += kAtOnce) {
        char* o = buffer;
        for (char c : text.substr(i, kAtOnce)) {
            const auto byte = static_cast<unsigned char>(c);
            if (kKept.kept[byte]) {
                *o++ = c;
            } else {
                o[0] = '%';
                o[1] = HexDigit(byte >> 4);
                o[2] = HexDigit(byte);
                o += 3;
            }
        }
        out.append(buffer, size_t(o - buffer));
    }
}

size_t UnescapePart(std::string_view text, size_t from, size_t to, std::string& out) {
    constexpr size_t kAtOnce = 1024;
    char buffer[kAtOnce];
    const size_t n = text.size();
    size_t i = from;
    while (i < to) {
        char* o = buffer;
        for (const size_t end = std::min(to, i + kAtOnce); i < end; ++i) {
            if (text[i] == '%' && i + 2 < n) {
                const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
                if (high >= 0 && low >= 0 && (high | low) != 0) {
                    *o++ = static_cast<char>(high * 16 + low);
                    i += 2;
                    continue;
                }
            }
            *o++ = text[i];
        }
        out.append(buffer, size_t(o - buffer));
    }
    return i;
}

std::string CharAtText(std::string_view text, int n) {
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return {};
    return std::string(1, text[static_cast<size_t>(n)]);
}

size_t FindText(std::string_view text, std::string_view search, size_t from) {
    if (from > text.size()) return std::string_view::npos;
    if (search.empty()) return from;
    const void* found = memmem(text.data() + from, text.size() - from, search.data(), search.size());
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

int IndexOfText(std::string_view text, std::string_view search, int from) {
    const size_t start = from > 0 && static_cast<size_t>(from) < text.size() ? static_cast<size_t>(from) : 0;
    const size_t pos = FindText(text, search, start);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// The last match is the first one in the reversed text: one linear search over reversed copies.
int LastIndexOfText(std::string_view text, std::string_view search, int from) {
    if (from <= 0 || search.size() > text.size()) return -1;
    const size_t below = std::min(static_cast<size_t>(from), text.size() - search.size() + 1);  // starts below it
    if (search.empty()) return static_cast<int>(below - 1);
    const std::string reversedText(std::make_reverse_iterator(text.begin() + below - 1 + search.size()),
                                   text.rend());
    const std::string reversedSearch(search.rbegin(), search.rend());
    const size_t pos = FindText(reversedText, reversedSearch, 0);
    return pos == std::string_view::npos ? -1 : static_cast<int>(reversedText.size() - pos - search.size());
}

size_t NextPiece(std::string_view text, std::string_view separator, size_t start, std::string_view& piece) {
    const size_t found = separator.empty() ? std::string_view::npos : FindText(text, separator, start);
    piece = text.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start);
    return found == std::string_view::npos ? found : found + separator.size();
}

std::string SubstringText(std::string_view text, int a, int b) {
    const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
    if (a < 0) a = 0;
    if (b > length) b = length;
    if (b < a) std::swap(a, b);
    if (a < 0 || a >= length || b <= 0 || b > length) return {};
    return std::string(text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

// How the exchange sort moves the elements of one rank v: a pass over i puts the smallest remaining
// element at i, and moves an element of rank v only when it is the first of rank v from i on and no
// smaller element comes before it: it then goes to the place of the first smaller element after it.
// The smaller elements are used up in their original order, so the elements of rank v behave like a
// queue (in the order of their places) walked over the original places: an element of rank v joins at
// the back, a smaller element sends the front to the back. The queue's order at the end is their
// order. Done backwards, with the places in the final queue counted in a PositionCounts, each element
// finds its place in O(log n).
ExchangeSort::ExchangeSort(MappedVector<int> ranksGiven, MappedVector<uint32_t> byRankGiven)
    : ranks(std::move(ranksGiven)), byRank(std::move(byRankGiven)), smaller(ranks.size()), taken(0) {
    order.reserve(ranks.size());
}

namespace {

MappedVector<int> Copied(const std::vector<int>& ranks) {
    MappedVector<int> copy;
    copy.append(ranks.data(), ranks.size());
    return copy;
}

MappedVector<uint32_t> PositionsByRank(const std::vector<int>& ranks) {
    MappedVector<uint32_t> positions;
    for (uint32_t i = 0; i < ranks.size(); ++i) positions.push_back(i);
    std::stable_sort(positions.begin(), positions.end(), [&](uint32_t a, uint32_t b) { return ranks[a] < ranks[b]; });
    return positions;
}

}  // namespace

ExchangeSort::ExchangeSort(const std::vector<int>& ranks) : ExchangeSort(Copied(ranks), PositionsByRank(ranks)) {}

bool ExchangeSort::Run(size_t moves) {
    const size_t n = ranks.size();
    if (touched < smaller.Bytes()) {
        touched = smaller.Touch(touched, moves / 64 + 1);
        return false;
    }
    const size_t share = 8 * moves;  // elements found, freed or appended per call
    while (first < n) {
        switch (phase) {
        case kFind: {
            const int rank = ranks[byRank[first]];
            const size_t stop = std::min(n, end + share);
            while (end < stop && ranks[byRank[end]] == rank) ++end;
            if (end == stop && end < n) return false;
            k = j = end - first;
            taken = PositionCounts(k);
            queue.assign_zeros(k);
            front = done = 0;
            phase = kFree;
            break;
        }
        case kFree: {  // their places in the final queue, all free; the queue's pages written in order
            const size_t stop = std::min(k, done + share);
            taken.FillOnes(done, stop);
            for (size_t place = done; place < stop; ++place) queue[place] = 0;
            done = stop;
            if (done < k) return false;
            phase = kPlace;
            break;
        }
        case kPlace:
            for (; j > 0 && moves > 0; --j, --moves) {  // undoes: the j-th joins, then the front moves `turns` places on
                const size_t from = byRank[first + j - 1] + 1;
                const size_t to = j < k ? byRank[first + j] : n;
                const size_t turns = (smaller.Before(to) - smaller.Before(from)) % j;
                const size_t frontRank = (taken.Before(front) + j - turns) % j;
                front = taken.Nth(frontRank);
                const size_t back = taken.Nth((frontRank + j - 1) % j);
                queue[back] = byRank[first + j - 1];
                taken.Add(back, -1);
            }
            if (j > 0) return false;
            done = 0;
            phase = kAppend;
            break;
        case kAppend: {
            const size_t stop = std::min(k, done + share);
            order.append(queue.begin() + done, stop - done);
            for (size_t i = first + done; i < first + stop; ++i) smaller.Add(byRank[i], 1);
            done = stop;
            if (done < k) return false;
            first = end;
            phase = kFind;
            if (moves == 0) return first == n;
            break;
        }
        }
    }
    return true;
}

std::vector<size_t> ExchangeSortOrder(const std::vector<int>& ranks) {
    ExchangeSort sort(ranks);
    while (!sort.Run(ranks.size() + 1)) {
    }
    return std::vector<size_t>(sort.Order().begin(), sort.Order().end());
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

const HtmlWrapper* FindHtmlWrapper(int nativeId) {
    static constexpr HtmlWrapper kWrappers[] = {
        {1026, "<A NAME=", true, "</A>"},      {1027, "<BIG>", false, "</BIG>"},
        {1028, "<BLINK>", false, "</BLINK>"},  {1029, "<B>", false, "</B>"},
        {1031, "<TT>", false, "</TT>"},        {1032, "<FONT COLOR=", true, "</FONT>"},
        {1033, "<FONT SIZE=", true, "</FONT>"}, {1035, "<I>", false, "</I>"},
        {1037, "<A HREF=", true, "</A>"},      {1038, "<SMALL>", false, "</SMALL>"},
        {1040, "<STRIKE>", false, "</STRIKE>"}, {1041, "<SUB>", false, "</SUB>"},
        {1043, "<SUP>", false, "</SUP>"},
    };
    for (const HtmlWrapper& wrapper : kWrappers)
        if (wrapper.nativeId == nativeId) return &wrapper;
    return nullptr;
}

std::string WrapHtml(const HtmlWrapper& wrapper, std::string_view text, std::string_view argument) {
    std::string out = wrapper.open;
    if (wrapper.needsArgument) {
        out += argument;
        out += '>';
    }
    out += text;
    out += wrapper.close;
    return out;
}

double RoundHalfUp(double x) {
    const double f = std::floor(x);
    const double c = std::ceil(x);
    if (f == c) return x;
    return c - x > x - f ? f : c;
}

double RandomFraction() {
    static std::mt19937_64 generator(
        static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()));
    // 53 random bits scaled below 1, so the value is never 1.
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

}  // namespace qvn
