/*
 * Tests the text, list, collection, rounding and printing helpers of OXAunit.h with GoogleTest.
 * Most tests run a table of inputs and expected outputs in a loop, and stream the case's name or
 * input into any failure message. Tests that depend on the locale switch Qt's default locale
 * through LocaleScope. The printing tests render into a PDF in a temporary directory and read the
 * page count back out of the file.
 */
#include "OXAunit.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace {

// Sets Qt's default locale for the life of the object. The destructor always puts back the C
// locale, not the one that was active before, so nested scopes do not stack and every scope ends
// in C.
struct LocaleScope
{
    explicit LocaleScope(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Each call returns the text before the first separator and removes both the text and the
// separator from the string. On an empty string it returns empty. Without a separator it returns
// the whole rest and empties the string.
TEST(TextHelpers, CutFieldConsumesFieldsUpToEmptyText)
{
    QString text = "a;b;";
    EXPECT_EQ(CutField(text, ';'), "a");
    EXPECT_EQ(CutField(text, ';'), "b");
    EXPECT_EQ(text, "");
    EXPECT_EQ(CutField(text, ';'), "");
    QString plain = "abc";
    EXPECT_EQ(CutField(plain, ';'), "abc");
    EXPECT_TRUE(plain.isEmpty());
}

// Only the pair CR LF splits a line: "\r\nx" gives an empty line and then "x". A lone CR or LF
// stays inside the line, so "a\rb\n" comes back whole.
TEST(TextHelpers, CutLineSplitsAtCrLf)
{
    QString text = "\r\nx";
    EXPECT_EQ(CutLine(text), "");
    EXPECT_EQ(CutLine(text), "x");
    EXPECT_TRUE(text.isEmpty());
    QString lone = "a\rb\n";
    EXPECT_EQ(CutLine(lone), "a\rb\n");
}

// One row of the table for the character helpers; every helper with the signature of fn can be
// checked by the same loop.
struct CharCase
{
    const char *name;
    QString (*fn)(const QString &, QChar);
    const char *text;
    char ch;
    const char *expected;
};

TEST(TextHelpers, CharHelpersTable)
{
    // The "missing" rows show what happens when the character is absent: BeforeChar and AfterChar
    // return the whole text, while AfterCharOrEmpty returns empty. AfterCharOrEmpty splits at the
    // first '=' only, so "a=b=c" gives "b=c".
    const CharCase cases[] = {
        {"BeforeChar", BeforeChar, "A1: ver", ':', "A1"},
        {"BeforeChar missing", BeforeChar, "ver", ':', "ver"},
        {"AfterChar", AfterChar, "A1: ver", ':', " ver"},
        {"AfterChar missing", AfterChar, "ver", ':', "ver"},
        {"AfterCharOrEmpty", AfterCharOrEmpty, "a=b=c", '=', "b=c"},
        {"AfterCharOrEmpty missing", AfterCharOrEmpty, "abc", '=', ""},
        {"DeleteChar", DeleteChar, " 1 2 ", ' ', "12"},
    };
    for (const CharCase &c : cases)
        EXPECT_EQ(c.fn(c.text, QLatin1Char(c.ch)), QString(c.expected)) << c.name;
}

// FitToWidth cuts the text, or pads it with blanks, to exactly the width given. CountChar counts
// every occurrence, adjacent ones included, so "a,b,,c" gives 3.
TEST(TextHelpers, SmallHelpers)
{
    // A trailing "##" is dropped from a keyword; a keyword without it is returned unchanged.
    EXPECT_EQ(KeywordName("Format##"), "Format");
    EXPECT_EQ(KeywordName("ver"), "ver");
    EXPECT_EQ(DropLastChar("abc"), "ab");
    EXPECT_EQ(DropLastChar(""), "");
    EXPECT_EQ(FitToWidth("abcdef", 3), "abc");
    EXPECT_EQ(FitToWidth("ab", 4), "ab  ");
    EXPECT_EQ(RepeatChar('-', 3), "---");
    EXPECT_EQ(RepeatChar('-', 0), "");
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
    EXPECT_EQ(ReplaceChar("1,5,6", ',', '.'), "1.5.6");
    EXPECT_EQ(ReplaceChar("1,5", ',', ','), "1,5");
    EXPECT_EQ(CommaToPoint("1,5"), "1.5");
    // StripChars removes every character listed in its second argument, wherever it occurs.
    EXPECT_EQ(StripChars("a 'b' c", " '"), "abc");
    // The empty text counts as all digits.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("1 2"));
    EXPECT_FALSE(IsDigit(QChar(0x0663)));   // other scripts' digits are not station digits
    // The byte 0x81 arrives as the Windows-1252 character U+0081; read as OEM it is a u umlaut.
    EXPECT_EQ(OemToAnsiText(QString(QChar(0x81)) + "ber"), QString::fromUtf8("\xc3\xbc" "ber"));
    EXPECT_EQ(OemToAnsiText(QString::fromUtf8("\xc3\xa1")), QString::fromUtf8("\xc3\x9f"));   // 0xE1
    // The empty text passes through OemToAnsiText unchanged.
    EXPECT_EQ(OemToAnsiText(""), "");
}

TEST(TextHelpers, QuotesKeepTheirContentsAndEachCallStartsOutside)
{
    // Only double quotes protect their contents: in the first row the blank inside the single
    // quotes is stripped, but "x y" keeps its blank. In the second row the opening quote stays,
    // while the closing one, which is in the strip set, is removed.
    EXPECT_EQ(StripCharsOutsideQuotes("P 17 = 'a b' \"x y\" c", " '"), "P17=ab\"x y\"c");
    EXPECT_EQ(StripCharsOutsideQuotes("a \"b c\" d", " \""), "a\"b cd");
    EXPECT_EQ(UpperCaseOutsideQuotes("if \"ab\" x"), "IF \"ab\" X");
    // An odd number of quotes does not carry over into the next line.
    EXPECT_EQ(UpperCaseOutsideQuotes("p \"open"), "P \"open");
    EXPECT_EQ(UpperCaseOutsideQuotes("next"), "NEXT");
    // An unclosed quote protects the text to the end of the call, but the next call starts outside
    // quotes again.
    EXPECT_EQ(StripCharsOutsideQuotes("\"a b", " "), "\"a b");
    EXPECT_EQ(StripCharsOutsideQuotes("a b", " "), "ab");
}

TEST(TextHelpers, TimesAndNumbersInGermanAndCLocale)
{
    // Each expectation holds in both locales, so the parsing and the factor and time texts ignore
    // the default locale. TextToSingle accepts a point or a comma as the decimal mark and skips
    // blanks, so " - 2 . 25 " reads as -2.25.
    for (const char *name : {"de_DE", "C"}) {
        LocaleScope scope(name);
        EXPECT_FLOAT_EQ(TextToSingle("1.5"), 1.5f) << name;
        EXPECT_FLOAT_EQ(TextToSingle("1,5"), 1.5f) << name;
        EXPECT_FLOAT_EQ(TextToSingle(" - 2 . 25 "), -2.25f) << name;
        // A text that uses both marks, or contains letters, yields 0 and raises no error.
        EXPECT_EQ(TextToSingle("1.000,5"), 0.0f) << name;
        EXPECT_EQ(TextToSingle("abc"), 0.0f) << name;
        EXPECT_EQ(FactorSuffix(0.5f), " 0.5, ") << name;
        // A factor of 1 is left out of the text; any other factor is written with a point and a
        // leading blank.
        EXPECT_EQ(FactorSuffix(1.0f), ", ") << name;
        EXPECT_EQ(FactorSuffix(-2.0f), " -2, ") << name;
        EXPECT_EQ(FactorSuffix(0.1f), " 0.1, ") << name;
        // The station text is day, month and two-digit year separated by points, then the time
        // with seconds; every field is zero-padded.
        EXPECT_EQ(StationDateTimeText(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4))), "09.03.24 07:05:04") << name;
    }
    // Of the helpers shown here, only ToLocalDecimal follows the locale: it writes either mark as
    // the default locale's decimal separator. The second scope overrides the first, and both
    // destructors end in C.
    LocaleScope de("de_DE");
    EXPECT_EQ(ToLocalDecimal("1.5"), "1,5");
    LocaleScope c("C");
    EXPECT_EQ(ToLocalDecimal("1,5"), "1.5");
}

// TextToTime returns a fraction of a day: "12:30" gives 45000 / 86400. The seconds are optional
// and blanks are skipped. Hour 24, minute 60, a lone number, four fields or letters all yield 0,
// the same as the empty text.
TEST(TextHelpers, TextToTimeTable)
{
    const struct { const char *text; int seconds; } cases[] = {
        {"", 0}, {"00:00", 0}, {"12:30", 12 * 3600 + 30 * 60}, {" 7 : 05 : 09", 7 * 3600 + 5 * 60 + 9},
        {"23:59:59", 86399}, {"24:00", 0}, {"12:60", 0}, {"abc", 0}, {"12", 0}, {"1:2:3:4", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TextToTime(c.text), c.seconds / 86400.0) << c.text;
}

// ParseRangeList writes the entries into the byte array, zeroes the rest, and returns the index of
// the last entry written, or -1 if none. "1..3+7" writes 1, 2, 3, 7 and returns 3. A reversed
// range writes nothing, a part that is not a number becomes 0, and overlapping ranges keep their
// duplicates.
TEST(RangeLists, ParseTable)
{
    const struct { const char *text; int last; std::vector<uint8_t> entries; } cases[] = {
        {"1..3+7", 3, {1, 2, 3, 7}},
        {"5..3", -1, {}},
        {"", -1, {}},
        {"9", 0, {9}},
        {"x+4", 1, {0, 4}},
        {"1..2+2..3", 3, {1, 2, 2, 3}},
    };
    for (const auto &c : cases) {
        std::array<uint8_t, 8> bytes;
        // The array is first filled with a value that no case writes, so the comparison proves the
        // unused tail is zeroed and not merely left alone.
        bytes.fill(0xEE);
        EXPECT_EQ(ParseRangeList(bytes, c.text), c.last) << c.text;
        std::vector<uint8_t> expected = c.entries;
        // The expected entries are padded with zeros to the array's size.
        expected.resize(bytes.size(), 0);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << c.text;
    }
}

// An entry above 255, or a range that does not fit in the array, throws std::out_of_range.
// Separate entries past the end are dropped instead.
TEST(RangeLists, RangeErrorsAreCatchable)
{
    std::array<uint8_t, 4> bytes{};
    EXPECT_THROW(ParseRangeList(bytes, "300"), std::out_of_range);
    EXPECT_THROW(ParseRangeList(bytes, "1..5"), std::out_of_range);
    EXPECT_THROW(ParseRangeList(bytes, "250..256"), std::out_of_range);
    EXPECT_EQ(ParseRangeList(bytes, "1+2+3+4+5"), 3);   // a full array ends the list
}

// RangeListText reads up to the first 0 byte, or to the end of the array. It writes runs of two or
// more consecutive values as "a..b" and joins the parts with '+'. A leading 0 gives the empty
// text.
TEST(RangeLists, TextTableAndRoundTrip)
{
    const struct { std::vector<uint8_t> bytes; const char *text; } cases[] = {
        {{1, 2, 3, 5, 6, 9, 0}, "1..3+5..6+9"},
        {{4, 5, 0}, "4..5"},
        {{7, 0}, "7"},
        {{0, 3}, ""},
        {{254, 255}, "254..255"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RangeListText(c.bytes), c.text);
    // A list that fits in the 16-byte array comes back as the same text.
    std::array<uint8_t, 16> bytes{};
    ParseRangeList(bytes, "1..3+5..6+9");
    EXPECT_EQ(RangeListText(bytes), "1..3+5..6+9");
}

// FindNumberedItem compares the number before ':' in the key with each item's number. The
// non-numeric "x" counts as 0, so the key "0" finds index 2. No match gives -1.
TEST(Lists, NumberedFieldAndUpperLookups)
{
    const QStringList items{"3: drei", "10: zehn", "x: null"};
    EXPECT_EQ(FindNumberedItem(items, "10:abc"), 1);
    EXPECT_EQ(FindNumberedItem(items, "0"), 2);
    EXPECT_EQ(FindNumberedItem(items, "4: vier"), -1);
    EXPECT_EQ(IndexOfUpper({"AUS", "PMOM"}, "pmom"), 1);
    QStringList list{"old"};
    // FillFieldList replaces the list's old contents with the ';'-separated fields and keeps empty
    // ones. FillNumberList puts the numbers 1 to n first and the fields after them.
    FillFieldList(list, "a;;b");
    EXPECT_EQ(list, QStringList({"a", "", "b"}));
    FillNumberList(list, "X;Y", 3);
    EXPECT_EQ(list, QStringList({"1", "2", "3", "X", "Y"}));
    // FirstThat returns the first item that contains the text. "P 1" matches "P 17" at index 1,
    // because "P1" in the first item has no blank.
    TSpeziStringList programmes{"P1 A1=1", "P 17 IF x", "P 18"};
    EXPECT_EQ(programmes.FirstThat("IF"), 1);
    EXPECT_EQ(programmes.FirstThat("P 1"), 1);
    EXPECT_EQ(programmes.FirstThat("zz"), -1);
}

// The collection stores copies: changing r after Add or Insert leaves the stored records as they
// were. Delete and Insert throw std::out_of_range for an index beyond the list.
TEST(Collections, CommandListKeepsCopiesInOrder)
{
    TBefeCollection list;
    CommandRecord r;
    r.Key = 5;
    r.Text = "one";
    list.Add(r);
    r.Text = "two";
    list.Insert(r, 0);
    r.Text = "changed";
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.at(0).Text, "two");
    EXPECT_EQ(list.at(1).Text, "one");
    list.Delete(0);
    EXPECT_EQ(list.at(0).Text, "one");
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_THROW(list.Insert(r, 3), std::out_of_range);
    list.Clear();
    EXPECT_TRUE(list.isEmpty());
}

// Add cuts a token's Text to its first 20 characters.
TEST(Collections, TokenTextIsCutToTwentyCharacters)
{
    TOXQCollection tokens;
    ProgrammeToken t;
    t.Text = QString(25, 'A');
    tokens.Add(t);
    EXPECT_EQ(tokens.at(0).Text, QString(20, 'A'));
}

// InsertSource keeps the records ordered by station, then factor, then channel. Among station 1,
// factor 0.25 comes first, and among factor 0.5, channel 3 comes before channel 9. Records with
// equal keys are all kept.
TEST(Collections, SourcesSortByStationFactorChannelAndGoAfterEqualOnes)
{
    TKanalCollection sources;
    const struct { uint8_t station, channel; long double factor; } input[] = {
        {2, 1, 1.0L}, {1, 9, 0.5L}, {1, 3, 0.5L}, {1, 3, 0.25L}, {1, 3, 0.5L},
    };
    for (const auto &in : input) {
        VirtualSourceRecord r;
        r.Station = in.station;
        r.Channel = in.channel;
        r.Factor = in.factor;
        sources.InsertSource(r);
    }
    const struct { uint8_t station, channel; long double factor; } sorted[] = {
        {1, 3, 0.25L}, {1, 3, 0.5L}, {1, 3, 0.5L}, {1, 9, 0.5L}, {2, 1, 1.0L},
    };
    ASSERT_EQ(sources.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sources.at(i).Station, sorted[i].station) << i;
        EXPECT_EQ(sources.at(i).Channel, sorted[i].channel) << i;
        EXPECT_EQ(sources.at(i).Factor, sorted[i].factor) << i;
    }
}

// The smallest element TLANCollection accepts: it needs only Station, and tag tells apart items
// with the same station.
struct StationItem
{
    uint8_t Station = 0;
    int tag = 0;
};

// On a miss, FindStation returns false and sets index to the insertion point: 0 in the empty
// collection, 3 for station 4 past the end. A second station 5 is inserted after the first, so tag
// 3 ends up last, and finding station 5 yields index 1, the first of the two.
TEST(Collections, StationsSortAndFind)
{
    TLANCollection<StationItem> stations;
    int index = -1;
    EXPECT_FALSE(stations.FindStation({3, 0}, index));
    EXPECT_EQ(index, 0);
    stations.InsertStation({5, 1});
    stations.InsertStation({2, 2});
    stations.InsertStation({5, 3});
    ASSERT_EQ(stations.Count(), 3);
    EXPECT_EQ(stations.at(0).Station, 2);
    EXPECT_EQ(stations.at(2).tag, 3);
    EXPECT_TRUE(stations.FindStation({5, 0}, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(stations.FindStation({4, 0}, index));
    EXPECT_EQ(index, 3);
}

// Entries are ordered by Time, then DayClass, then Text, with a prefix ("AB") before the longer
// text. An exact duplicate is not inserted, so 5 inserts leave 4 entries. FindEntry compares text
// case-sensitively: "abc" is a miss, and its insertion point is 4, the end.
TEST(Collections, TimeEntriesSortAndIgnoreDuplicates)
{
    TOptiCollection entries;
    auto entry = [](double time, uint8_t day, const char *text) {
        TimeEntryRecord e;
        e.Time = time;
        e.DayClass = day;
        e.Text = text;
        return e;
    };
    entries.InsertEntry(entry(0.5, 1, "ABC"));
    entries.InsertEntry(entry(0.5, 1, "AB"));
    entries.InsertEntry(entry(0.25, 2, "Z"));
    entries.InsertEntry(entry(0.5, 0, "ZZ"));
    entries.InsertEntry(entry(0.5, 1, "AB"));
    ASSERT_EQ(entries.Count(), 4);
    EXPECT_EQ(entries.at(0).Text, "Z");
    EXPECT_EQ(entries.at(1).Text, "ZZ");
    EXPECT_EQ(entries.at(2).Text, "AB");
    EXPECT_EQ(entries.at(3).Text, "ABC");
    int index = -1;
    EXPECT_TRUE(entries.FindEntry(entry(0.5, 1, "ABC"), index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(entries.FindEntry(entry(0.5, 1, "abc"), index));
    EXPECT_EQ(index, 4);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2; other values go to the
    // nearest integer.
    const struct { double v; int r; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
}

// Prints lineCount lines into a PDF and returns the page count from the file's first "/Count "
// entry. It returns -1 if the file cannot be read or has no such entry.
int PrintedPages(int lineCount)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath("lines.pdf");
    printer.setOutputFileName(file);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines += QString("line %1").arg(i);
    PrintLines(lines, "Title", QFont("Monospace", 10), printer);
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = pdf.readAll();
    const qsizetype at = data.indexOf("/Count ");
    // Seven characters skip "/Count "; the number is taken from at most six characters that
    // follow, up to the first line break.
    return at < 0 ? -1 : data.mid(at + 7, 6).split('\n').first().trimmed().toInt();
}

// A text wider than the room breaks at the last blank that fits; a word wider than the room where
// it has to; nothing is lost but the blanks it breaks at.
TEST(Printing, WrapToWidthKeepsEveryLineWithinTheRoom)
{
    // The room is the width of ten digits in a monospaced font, so every case breaks after at most
    // ten characters.
    const QFontMetrics metrics{QFont("Monospace", 10)};
    const int room = metrics.horizontalAdvance("0123456789");
    const struct { QString text; QStringList lines; } cases[] = {
        {"", {""}},
        {"short", {"short"}},
        {"0123 5678 abcd", {"0123 5678", "abcd"}},
        {"0123456789abcdefghij", {"0123456789", "abcdefghij"}},
        {"          Terminal - 16.12.2026", {"         ", "Terminal -", "16.12.2026"}},
        {"ab 0123456789012", {"ab", "0123456789", "012"}},
    };
    for (const auto &c : cases) {
        const QStringList lines = WrapToWidth(c.text, metrics, room);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
    }
    // With no room at all, each character goes on its own line, so wrapping always makes progress.
    EXPECT_EQ(WrapToWidth("abc", metrics, 0), QStringList({"a", "b", "c"}));
}

TEST(Printing, TextLinesAfterTheTitleAreIndentedByTenBlanks)
{
    // The number gives the empty lines before the title and again between the title and the text.
    // Every line after the title, empty ones too, gets ten leading blanks.
    EXPECT_EQ(PrintedTextLines("T", {"a", ""}, 2),
              (QStringList{"", "", "          T", "", "", "          a", "          "}));
    EXPECT_EQ(PrintedTextLines("T", {"a"}, 1), (QStringList{"", "          T", "", "          a"}));
}

TEST(Printing, LongListBreaksIntoPages)
{
    // The exact page count for 200 lines depends on the page size and the font, so only a range is
    // checked.
    EXPECT_EQ(PrintedPages(5), 1);
    const int pages = PrintedPages(200);
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 8);
}

} // namespace
