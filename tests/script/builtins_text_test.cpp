// Number parsing and the text logic of the String methods.
#include "BuiltinsText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace qvn {
namespace {

// NextPiece stores the piece that starts at `start` and returns where the next one starts, or npos
// after the last. The loop body runs at least once, so an empty text still yields one empty piece.
std::vector<std::string> Pieces(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::string_view piece;
    for (size_t start = 0; start != std::string_view::npos;) {
        start = NextPiece(text, separator, start, piece);
        pieces.emplace_back(piece);
    }
    return pieces;
}

// Leading spaces and a sign are read, digits stop at the first other byte, no digits give 0, and
// values past int saturate; "-2147483648" must land exactly on INT_MIN.
TEST(BuiltinsText, ClampedAtoi) {
    EXPECT_EQ(ClampedAtoi("  42abc"), 42);
    EXPECT_EQ(ClampedAtoi("-17"), -17);
    EXPECT_EQ(ClampedAtoi("+5"), 5);
    EXPECT_EQ(ClampedAtoi("x1"), 0);
    EXPECT_EQ(ClampedAtoi(""), 0);
    EXPECT_EQ(ClampedAtoi("99999999999999999999"), INT_MAX);
    EXPECT_EQ(ClampedAtoi("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(ClampedAtoi("-2147483648"), INT_MIN);
}

// SaturatedInt truncates toward zero, saturates, and maps NaN to 0. PositionArgument refuses
// 2147483647 and infinity with an empty optional but truncates 2147483646.5. That refusal matches
// charAt(2147483647) and substring(0, 1e10) giving no value in the script tests.
TEST(BuiltinsText, SaturatedIntAndPositions) {
    EXPECT_EQ(SaturatedInt(2.9), 2);
    EXPECT_EQ(SaturatedInt(-2.9), -2);
    EXPECT_EQ(SaturatedInt(1e300), INT_MAX);
    EXPECT_EQ(SaturatedInt(-HUGE_VAL), INT_MIN);
    EXPECT_EQ(SaturatedInt(std::nan("")), 0);
    EXPECT_FALSE(PositionArgument(2147483647.0).has_value());
    EXPECT_FALSE(PositionArgument(HUGE_VAL).has_value());
    EXPECT_EQ(PositionArgument(2147483646.5), 2147483646);
    EXPECT_EQ(PositionArgument(std::nan("")), 0);
}

// The radix is text, and null means none; then 0x reads hex and a leading 0 octal ('017' is 15). A
// radix of 0 or below acts as none, while 1, 37 and a huge value give NaN. Results clamp to plus
// or minus 4294967295, and '--5' gives 0.
TEST(BuiltinsText, ParseInt) {
    struct Case {
        const char* text;
        const char* radix;
        double expected;
    };
    const Case cases[] = {
        {"-0x1A", nullptr, -26}, {"0x1A", "16", 26}, {"08", nullptr, 0},    {"017", nullptr, 15},
        {"12", "1", NAN},        {"12", "37", NAN},  {"12", "0", 12},       {"12", "-5", 12},
        {"z", "36", 35},         {"101", "2", 5},    {"  42px", nullptr, 42}, {"abc", nullptr, 0},
        {"99999999999", nullptr, 4294967295.0},     {"-99999999999", nullptr, -4294967295.0},
        {"--5", nullptr, 0},     {"12", "99999999999999", NAN},
    };
    for (const Case& c : cases) {
        // Passing nullopt rather than an empty view keeps "no radix" apart from a radix given as
        // empty text.
        const double value = c.radix ? ParseIntText(c.text, std::string_view(c.radix)) : ParseIntText(c.text, std::nullopt);
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(value)) << c.text;
        else EXPECT_EQ(value, c.expected) << c.text << " " << (c.radix ? c.radix : "");
    }
}

namespace {

// Also checks that EscapedLength predicts exactly the number of bytes EscapePart writes, so a
// length computed ahead matches the output.
std::string Escaped(std::string_view text) {
    std::string out;
    EscapePart(text, out);
    EXPECT_EQ(out.size(), EscapedLength(text)) << text;
    return out;
}

// Unescaped in parts of `step` bytes, as the work goes on over steps.
std::string Unescaped(std::string_view text, size_t step) {
    std::string out;
    // With steps of 1 or 2, a three-byte escape crosses the end of a part, so the position
    // UnescapePart returns, not at + step, decides where the next part starts; every step size
    // must give the same text.
    for (size_t at = 0; at < text.size();) at = UnescapePart(text, at, std::min(text.size(), at + step), out);
    return out;
}

}  // namespace

// Bytes above 127 escape as two hex digits, and 3000 spaces become 9000 bytes. unescape accepts
// lower-case hex while keeping %00, %zz and a cut-off %4 as they stand.
TEST(BuiltinsText, EscapeAndUnescape) {
    EXPECT_EQ(Escaped("a b&"), "a%20b%26");
    EXPECT_EQ(Escaped("@*_+-./"), "%40%2A%5F%2B%2D%2E%2F");
    EXPECT_EQ(Escaped("\xE4"), "%E4");
    EXPECT_EQ(Escaped(std::string(3000, ' ')), [] {
        std::string s;
        for (int i = 0; i < 3000; ++i) s += "%20";
        return s;
    }());
    for (size_t step : {size_t(1), size_t(2), size_t(1000)}) {
        EXPECT_EQ(Unescaped("%41%00", step), "A%00") << step;
        EXPECT_EQ(Unescaped("%e4%zz%4", step), "\xE4%zz%4") << step;
        EXPECT_EQ(Unescaped(Escaped("x y\xFF"), step), "x y\xFF") << step;
    }
}

// IndexOfText starts at `from` only when it lies inside the text, otherwise at 0, so 10 and -4
// both find the first c at 2. LastIndexOfText accepts a match only if it starts before `from`, so
// 5 finds 2, 6 finds 5, and 0 finds nothing. An empty search is found at `from` by IndexOfText and
// at from - 1, capped at the length, by LastIndexOfText.
TEST(BuiltinsText, SearchMethods) {
    EXPECT_EQ(IndexOfText("abc", "c", 10), 2);
    EXPECT_EQ(IndexOfText("abcabc", "c", 3), 5);
    EXPECT_EQ(IndexOfText("abcabc", "c", -4), 2);
    EXPECT_EQ(IndexOfText("abc", "x", 0), -1);
    EXPECT_EQ(IndexOfText("abc", "", 1), 1);
    EXPECT_EQ(LastIndexOfText("abcabc", "c", 5), 2);
    EXPECT_EQ(LastIndexOfText("abcabc", "c", 6), 5);
    EXPECT_EQ(LastIndexOfText("abcabc", "a", 0), -1);
    EXPECT_EQ(LastIndexOfText("abc", "", 2), 1);
    EXPECT_EQ(LastIndexOfText("abc", "", INT_MAX), 3);
}

// The linear searches agree with a plain search on texts full of near matches, overlapping ones too.
TEST(BuiltinsText, SearchesAgreeWithAPlainSearch) {
    // A fixed seed keeps failures reproducible; texts of only a and b make partial and overlapping
    // matches common.
    std::mt19937 random(46);
    const auto textOf = [&](size_t length) {
        std::string t;
        for (size_t i = 0; i < length; ++i) t += "ab"[random() % 2];
        return t;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = textOf(random() % 40);
        const std::string search = textOf(1 + random() % 5);
        // from runs from -2 to 42 against texts of up to 39 bytes, covering negative, zero, inside
        // and past the end.
        const int from = static_cast<int>(random() % 45) - 2;
        // The reference start mirrors IndexOfText's rule: `from` when strictly inside the text, 0
        // otherwise.
        const size_t start = from > 0 && size_t(from) < text.size() ? size_t(from) : 0;
        const size_t first = text.find(search, start);
        EXPECT_EQ(IndexOfText(text, search, from), first == std::string::npos ? -1 : int(first)) << text << " " << search;
        // The reference lets a match begin at from - 1 at the latest and finds none for a `from`
        // of 0 or less.
        const size_t last = from > 0 ? text.rfind(search, size_t(from) - 1) : std::string::npos;
        EXPECT_EQ(LastIndexOfText(text, search, from), last == std::string::npos ? -1 : int(last))
            << text << " " << search << " " << from;
        // Joining the pieces with the separator must restore the text, and no piece may hold the
        // separator, so split takes non-overlapping matches from the left.
        const std::vector<std::string> pieces = Pieces(text, search);
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? search : "") + pieces[i];
        EXPECT_EQ(joined, text);
        for (const std::string& piece : pieces) EXPECT_EQ(piece.find(search), std::string::npos);
    }
}

// SubstringText clamps both bounds into 0..length and swaps them when reversed; INT_MIN with
// INT_MAX must give the whole text without overflow.
TEST(BuiltinsText, CharAtAndSubstring) {
    EXPECT_EQ(CharAtText("abc", 1), "b");
    EXPECT_EQ(CharAtText("abc", 3), "");
    EXPECT_EQ(CharAtText("abc", -1), "");
    struct Case {
        int a, b;
        const char* expected;
    };
    const Case cases[] = {{1, 3, "bc"}, {3, 1, "bc"}, {-5, 2, "ab"}, {1, 99, "bcde"}, {2, 2, ""},
                          {5, 9, ""},   {0, 0, ""},   {INT_MIN, INT_MAX, "abcde"}};
    for (const Case& c : cases) EXPECT_EQ(SubstringText("abcde", c.a, c.b), c.expected) << c.a << "," << c.b;
}

// n separators give n + 1 pieces, empty ones kept. An empty separator gives the text as one piece,
// and "aaa" by "aa" takes the match at 0, leaving "" and "a".
TEST(BuiltinsText, Split) {
    struct Case {
        std::string_view text;
        std::string_view separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"a,", ",", {"a", ""}},
        {",a,", ",", {"", "a", ""}},
        {",,", ",", {"", "", ""}},
        {"", ",", {""}},
        {"a--b", "--", {"a", "b"}},
        {"aaa", "aa", {"", "a"}},
        {"--", "--", {"", ""}},
        {"ab", "abc", {"ab"}},
        {"a,b", "", {"a,b"}},
        {"", "", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pieces(c.text, c.separator), c.pieces) << c.text << " by " << c.separator;
    }
}

// The order the exchange sort gives equal ranks is its own (neither stable nor reversed): the fast
// order must match the sort itself on many arrays with ties.
TEST(BuiltinsText, ExchangeSortOrderMatchesTheExchangeSort) {
    // Fixed seed, up to 39 elements and at most six distinct ranks, so ties are frequent.
    std::mt19937 random(35);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = random() % 40;
        const int distinct = 1 + static_cast<int>(random() % 6);
        std::vector<int> ranks(n);
        for (int& r : ranks) r = static_cast<int>(random() % static_cast<unsigned>(distinct));
        std::vector<size_t> expected(n);
        for (size_t i = 0; i < n; ++i) expected[i] = i;
        // The reference walks each slot i and swaps in every later element whose rank is smaller.
        // Ranks 1, 0, 1, 0 give 1, 0, 2, 3 after i = 0, then 1, 3, 2, 0 after i = 1: the tied
        // elements 2 and 0 end reversed while 1 and 3 keep their order.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (ranks[expected[j]] < ranks[expected[i]]) std::swap(expected[i], expected[j]);
        // ASSERT ends the test at the first bad round, so the output shows one case.
        ASSERT_EQ(ExchangeSortOrder(ranks), expected) << "round " << round;
        // The incremental sort must reach the same order whatever the amount of work per Run call;
        // Run reports true once the order is final.
        ExchangeSort inPieces(ranks);  // a few elements at a time
        const size_t moves = 1 + random() % 4;
        // The loop body is empty because each Run call does the work.
        while (!inPieces.Run(moves)) {
        }
        ASSERT_EQ(std::vector<size_t>(inPieces.Order().begin(), inPieces.Order().end()), expected)
            << "round " << round << " in pieces of " << moves;
    }
    // No ranks give an empty order.
    EXPECT_TRUE(ExchangeSortOrder({}).empty());
}

// Only ASCII letters change case; the bytes 0xE4 and 0xC4 pass through unchanged.
TEST(BuiltinsText, CaseMappingIsAscii) {
    EXPECT_EQ(UpperText("abz\xE4!"), "ABZ\xE4!");
    EXPECT_EQ(LowerText("ABZ\xC4!"), "abz\xC4!");
}

// Each id must find a wrapper that puts the text inside its tags, with the argument after = where
// the tag takes one. 1030 and 1042 have none and give null.
TEST(BuiltinsText, HtmlWrappers) {
    struct Case {
        int id;
        const char* expected;
    };
    const Case cases[] = {
        {1026, "<A NAME=n>x</A>"},       {1027, "<BIG>x</BIG>"},       {1028, "<BLINK>x</BLINK>"},
        {1029, "<B>x</B>"},              {1031, "<TT>x</TT>"},         {1032, "<FONT COLOR=n>x</FONT>"},
        {1033, "<FONT SIZE=n>x</FONT>"}, {1035, "<I>x</I>"},           {1037, "<A HREF=n>x</A>"},
        {1038, "<SMALL>x</SMALL>"},      {1040, "<STRIKE>x</STRIKE>"}, {1041, "<SUB>x</SUB>"},
        {1043, "<SUP>x</SUP>"},
    };
    for (const Case& c : cases) {
        const HtmlWrapper* wrapper = FindHtmlWrapper(c.id);
        ASSERT_NE(wrapper, nullptr) << c.id;
        EXPECT_EQ(WrapHtml(*wrapper, "x", "n"), c.expected);
    }
    EXPECT_EQ(FindHtmlWrapper(1030), nullptr);
    EXPECT_EQ(FindHtmlWrapper(1042), nullptr);
}

// Halves go up, so -2.5 gives -2 while -2.6 gives -3; 1e300, far beyond any fraction, comes back
// unchanged.
TEST(BuiltinsText, RoundHalfUp) {
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundHalfUp(-2.6), -3);
    EXPECT_EQ(RoundHalfUp(4), 4);
    EXPECT_EQ(RoundHalfUp(1e300), 1e300);
}

// Beyond the bounds, the extremes of 100000 draws must reach below 0.01 and above 0.99, which
// rejects a generator confined to part of the range.
TEST(BuiltinsText, RandomStaysBelowOne) {
    double smallest = 1, largest = 0;
    for (int i = 0; i < 100000; ++i) {
        const double r = RandomFraction();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        smallest = std::min(smallest, r);
        largest = std::max(largest, r);
    }
    EXPECT_LT(smallest, 0.01);
    EXPECT_GT(largest, 0.99);
}

}  // namespace
}  // namespace qvn
