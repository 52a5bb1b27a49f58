// Text and number logic of the built-in functions and String methods, free of script values.
#pragma once

#include "MappedVector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

// atoi: blanks, an optional sign and decimal digits; saturates at the int range, 0 without digits.
int ClampedAtoi(std::string_view text);

// A double truncated toward zero and saturated to the int range; not-a-number gives 0.
int SaturatedInt(double value);

// A position argument of the String methods: none at 2147483647 and above, else SaturatedInt.
std::optional<int> PositionArgument(double value);

// parseInt: a leading '-' is noted; radix from radixText (2 to 36, else not-a-number when above 0),
// or from the prefix 0x / 0; the digits saturate at 4294967295. Not-a-number is a quiet NaN.
double ParseIntText(std::string_view text, std::optional<std::string_view> radixText);

// escape: every byte that is not an ASCII letter or digit becomes %XX; appended to out.
void EscapePart(std::string_view text, std::string& out);
size_t EscapedLength(std::string_view text);  // the length EscapePart appends
// unescape: %XX with a value of 1 to 255 becomes that byte. Appends what the bytes of text from `from`
// up to `to` give (an escape begun before `to` is read whole) and returns the position after them.
size_t UnescapePart(std::string_view text, size_t from, size_t to, std::string& out);

// charAt: the character at n, or "" outside the text.
std::string CharAtText(std::string_view text, int n);
// The first occurrence of search at or after `from`, in time linear in the lengths (memmem); npos when
// there is none. The empty text is found at `from`.
size_t FindText(std::string_view text, std::string_view search, size_t from);
// indexOf: searches from `from` when 0 < from < length, else from 0; -1 when not found.
int IndexOfText(std::string_view text, std::string_view search, int from);
// lastIndexOf: the last match whose position is below `from`, or -1.
int LastIndexOfText(std::string_view text, std::string_view search, int from);
// substring with its clamping and swapping of the bounds.
std::string SubstringText(std::string_view text, int a, int b);
// split, a piece at a time: the piece from `start` up to the next separator (or the end of the text);
// returns where the next piece starts, npos after the last one. An empty separator gives the whole text.
size_t NextPiece(std::string_view text, std::string_view separator, size_t start, std::string_view& piece);
// Counts at positions 0..n-1 (a Fenwick tree).
class PositionCounts {
public:
    explicit PositionCounts(size_t n) { tree.assign_zeros(n + 1); }
    // Writes the pages of the counts from byte `from` on, `pages` of them, ahead of their use at random
    // places; returns where it stopped, Bytes() once all are written.
    size_t Touch(size_t from, size_t pages) { return tree.touch(from, pages); }
    size_t Bytes() const { return tree.size() * sizeof(int); }
    // Counts of one at every position, written for positions from..to-1 (they hold once all are).
    void FillOnes(size_t from, size_t to) {
        for (size_t i = from + 1; i <= to; ++i) tree[i] = static_cast<int>(i & (~i + 1));
    }
    void Add(size_t position, int delta) {
        for (size_t i = position + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += delta;
    }
    size_t Before(size_t position) const {  // the count over [0, position)
        int sum = 0;
        for (size_t i = position; i > 0; i -= i & (~i + 1)) sum += tree[i];
        return static_cast<size_t>(sum);
    }
    size_t Nth(size_t n) const {  // the position of the n-th counted one, from 0 (all counts 0 or 1)
        size_t position = 0;
        size_t remaining = n + 1;
        size_t step = 1;
        while (step * 2 < tree.size()) step *= 2;
        for (; step; step /= 2) {
            if (position + step < tree.size() && static_cast<size_t>(tree[position + step]) < remaining) {
                position += step;
                remaining -= static_cast<size_t>(tree[position]);
            }
        }
        return position;
    }

private:
    MappedVector<int> tree;
};

// The order an exchange sort leaves (for i < j in turn: swap elements i and j when rank[j] < rank[i]),
// as positions into ranks, found in O(n log n): ranks ascending, and elements of equal rank in the
// order that sort's swaps leave them. Ranks are not negative.
std::vector<size_t> ExchangeSortOrder(const std::vector<int>& ranks);
// The same, a share of the work at a time.
class ExchangeSort {
public:
    explicit ExchangeSort(const std::vector<int>& ranks);
    // With the positions ordered by rank (each rank's in their order) known already.
    ExchangeSort(MappedVector<int> ranks, MappedVector<uint32_t> byRank);
    bool Run(size_t moves);  // places about this many elements more; true when all are placed
    MappedVector<size_t>& Order() { return order; }  // once Run gave true

private:
    MappedVector<int> ranks;
    MappedVector<uint32_t> byRank;  // positions by rank, each rank's in order
    PositionCounts smaller;      // the places of the elements of smaller rank than the current one
    PositionCounts taken;        // of the current rank: places in the final queue not yet given
    MappedVector<size_t> order, queue;
    size_t touched = 0;          // bytes of `smaller` written
    // Each rank's elements are found, their places made free, placed and appended to the order, each a
    // share per call, however many there are.
    enum Phase { kFind, kFree, kPlace, kAppend } phase = kFind;
    size_t first = 0, end = 0;   // the current rank's elements in byRank
    size_t k = 0, j = 0, front = 0;
    size_t done = 0;             // elements of the current phase done
};

// ASCII case mapping, byte by byte.
std::string LowerText(std::string_view text);
std::string UpperText(std::string_view text);

// The HTML wrapper methods by native id (anchor 1026 ... sup 1043): none for other ids.
struct HtmlWrapper {
    int nativeId;
    const char* open;  // followed by the argument and '>' when needsArgument
    bool needsArgument;
    const char* close;
};
const HtmlWrapper* FindHtmlWrapper(int nativeId);
// open [argument '>'] text close
std::string WrapHtml(const HtmlWrapper& wrapper, std::string_view text, std::string_view argument);

// Math.round: halves go up (-2.5 gives -2).
double RoundHalfUp(double x);

// Math.random: uniform in [0, 1), from a generator of its own seeded with the time on first use.
double RandomFraction();

}  // namespace qvn
