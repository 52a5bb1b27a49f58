/*
 * Checks the column-style helpers against tables of expected values: the default style, edit masks
 * built from a column's type and length and their conversion by ToInputMask, the text checks for
 * numbers, identifiers and times, stepping a value by key, and the text shown for a choice value.
 * Each table-driven test loops over its cases and names the failing case through SCOPED_TRACE or a
 * streamed message, building styles with ColumnStyle from the test helpers.
 */
#include "ParaTabStyle.h"
#include "GridTestHelpers.h"

#include <gtest/gtest.h>


TEST(ParaTabStyle, DefaultDescription)
{
    // A default-constructed style is a one-character text column, ten width units wide, with
    // caption id -1.
    const TParaTabStyle s;
    EXPECT_EQ(s.CaptionId, -1);
    EXPECT_EQ(s.Caption, "BEZ");
    EXPECT_EQ(s.Length, 1);
    EXPECT_EQ(s.WidthUnits, 10);
    EXPECT_EQ(s.ParaColumnType, ColText);
}

TEST(ParaTabStyle, EditMasksByTypeAndLength)
{
    // Each case pairs a column type and length with the mask EditMaskOf builds and what
    // ToInputMask makes of it; length 0 still yields the separators, while free and list columns
    // get no mask at all.
    struct Case { uint8_t type; int length; const char *mask; const char *input; };
    const Case cases[] = {
        {ColText, 3, "ccc;0; ", "xxx;\u2007"},
        {ColNumber, 4, "####;0;_", "####;_"},
        {ColDecimal, 2, "cc;0; ", "xx;\u2007"},
        {ColIdentifier, 4, "aaaa;0;_", "nnnn;_"},
        {ColTime, 1, "!90:00;1;_", "00:00;_"},
        {ColText, 0, ";0; ", ""},
        {ColFree, 8, "", ""},
        {ColList, 8, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        const QString mask = EditMaskOf(ColumnStyle("", c.type, c.length));
        EXPECT_EQ(mask, c.mask);
        // ToInputMask drops the middle field and maps mask characters: "ccc;0; " becomes "xxx;"
        // and U+2007, so c turns into x and the space blank is replaced, while "!90:00" loses its
        // "!" and 9 becomes 0.
        EXPECT_EQ(ToInputMask(mask), QString::fromUtf8(c.input));
    }
    // Mask characters of the other notation that mean something else here are escaped.
    EXPECT_EQ(ToInputMask("LlAH\\c;1;*"), "aan\\H\\c;*");
    EXPECT_EQ(ToInputMask("0C;1;*"), "0x;\u2007");
}

TEST(ParaTabStyle, NumberCheckReadsEitherSeparatorInEveryLocale)
{
    struct Case { const char *in; const char *out; };   // out nullptr: refused
    const Case cases[] = {
        {"3.5", "3.5"}, {" 3,5 ", "3,5"}, {"-2,25", "-2,25"}, {"1.000", "1.000"}, {"1,000", "1,000"},
        {"-12", "-12"}, {"1e3", "1e3"},
        // Two separators, no digits, or a number no station can take.
        {"1.000,5", nullptr}, {"1,000.5", nullptr}, {"3,5,", nullptr}, {"abc", nullptr}, {"", nullptr},
        {"-", nullptr}, {"nan", nullptr}, {"inf", nullptr}, {"-inf", nullptr}, {"1e999", nullptr},
    };
    // Kept so the locale loop below does not leak its default into later tests.
    const QLocale before;
    // Every case runs under both the C and the German default locale, so CheckNumber must take "."
    // and "," alike; "1.000" and "1,000" come back as typed rather than being read as thousands.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.in) + " " + locale.name().toStdString());
            // value_or turns a refusal (an empty optional) into the text "refused", so both sides
            // compare as strings.
            EXPECT_EQ(CheckNumber(k.in).value_or("refused"), k.out != nullptr ? k.out : "refused");
        }
    }
    QLocale::setDefault(before);
}

TEST(ParaTabStyle, IdentifierCheck)
{
    struct Case { const char *in; int length; const char *out; };
    // CheckIdentifier trims, upper-cases and left-pads with zeros to the length, and cuts longer
    // input: "123456789ABCDEF" at 12 keeps "123456789ABC"; empty input becomes all zeros.
    const Case accepted[] = {
        {"1a2b", 12, "000000001A2B"},
        {"123456789ABCDEF", 12, "123456789ABC"},
        {" ab ", 12, "0000000000AB"},
        {"", 12, "000000000000"},
        {"fedcba987654", 12, "FEDCBA987654"},
        // An identifier keeps its column's length.
        {"0a1b2c3d4e5f60", 14, "0A1B2C3D4E5F60"},
        {"1a2b", 14, "00000000001A2B"},
    };
    for (const Case &c : accepted)
        EXPECT_EQ(CheckIdentifier(c.in, c.length).value_or("refused"), c.out) << c.in;
    // These calls pass no length, so the default one applies; a non-hex character, an inner space,
    // a 0x prefix or a sign is refused.
    for (const char *refused : {"xyz", "12 34", "0x12", "-1", "+1"})
        EXPECT_FALSE(CheckIdentifier(refused)) << refused;
}

TEST(ParaTabStyle, TimeCheck)
{
    struct Case { const char *in; const char *out; };
    // CheckTime pads hour and minute to two digits and drops seconds; input that is unreadable or
    // out of range, such as 25:00 or 12:60, yields "00:00" rather than a refusal.
    const Case cases[] = {
        {"7:5", "07:05"}, {"25:00", "00:00"}, {"23:59", "23:59"}, {" 12:30 ", "12:30"},
        {"12:30:59", "12:30"}, {"abc", "00:00"}, {"", "00:00"}, {"12:60", "00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckTime(c.in), c.out) << c.in;
}

TEST(ParaTabStyle, Steps)
{
    struct Case { uint8_t type; const char *choices; const char *text; StepKey key; int modulus;
                  const char *out; };
    const StepKey sp = StepKey::Space, other = StepKey::OtherKey, dbl = StepKey::DoubleClick;
    // Space and a double click step forward and wrap (list entry 2 goes to 0); OtherKey steps a
    // list back (0 to 2) but a ColModel value forward (2 to 3). Unreadable text counts as 0, -2 in
    // a three-entry list wraps to 2, ColLinked wraps at the modulus, and INT_MAX steps to 0.
    const Case cases[] = {
        {ColStates2, "", "0", sp, 0, "1"},    {ColStates2, "", "1", other, 0, "0"},
        {ColStates3, "", "2", sp, 0, "0"},    {ColStates4, "", "3", dbl, 0, "0"},
        {ColStates5, "", "4", sp, 0, "0"},    {ColStates5, "", "abc", sp, 0, "1"},
        {ColList, "A;B;C", "0", sp, 0, "1"},  {ColList, "A;B;C", "1", sp, 0, "2"},
        {ColList, "A;B;C", "2", sp, 0, "0"},  {ColList, "A;B;C", "0", other, 0, "2"},
        {ColList, "A;B;C", "2", other, 0, "1"}, {ColList, "A;B;C", "2", dbl, 0, "0"},
        {ColList, "A;B;C", "-2", sp, 0, "2"}, {ColList, "", "0", sp, 0, "0"},
        {ColEdge, "", "1", sp, 0, "0"},       {ColCheck, "", "0", other, 0, "1"},
        {ColLinked, "", "3", sp, 4, "0"},     {ColLinked, "", "1", dbl, 3, "2"},
        {ColModel, "", "5", sp, 0, "0"},      {ColModel, "", "2", other, 0, "3"},
        {ColStates2, "", "2147483647", sp, 0, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        const TParaTabStyle style = ColumnStyle("", c.type, 1, 10, c.choices);
        EXPECT_EQ(SteppedValue(style, c.text, c.key, c.modulus).value_or("-"), c.out);
    }
    // Types without a fixed set of values never step, whatever the modulus, and a linked column
    // with modulus 0 does not step either.
    for (const uint8_t type : {ColFree, ColText, ColNumber, ColTime, ColReadOnly})
        EXPECT_FALSE(SteppedValue(ColumnStyle("", type, 1), "1", StepKey::Space, 3)) << int(type);
    EXPECT_FALSE(SteppedValue(ColumnStyle("", ColLinked, 1), "1", StepKey::Space, 0));
}

TEST(ParaTabStyle, ChoiceTexts)
{
    struct Case { uint8_t type; const char *choices; const char *text; const char *shown; };
    // A value picks the entry at that index in the ';'-separated choices; an index out of range, a
    // negative one or empty text shows nothing, while "x" on a list reads as index 0. ColModel has
    // built-in names; ColStates2 without choices and ColReadOnly show the text itself.
    const Case cases[] = {
        {ColStates3, "+/-;+;-", "1", "+"},   {ColStates3, "+/-;+;-", "0", "+/-"},
        {ColStates3, "+/-;+;-", "5", ""},    {ColStates3, "+/-;+;-", "", ""},
        {ColStates2, "", "1", "1"},          {ColList, "AUS;EIN;PROG", "2", "PROG"},
        {ColList, "AUS;EIN;PROG", "3", ""},  {ColList, "AUS;EIN;PROG", "-1", ""},
        {ColList, "AUS;EIN;PROG", "x", "AUS"}, {ColModel, "", "4", "ZolT"},
        {ColModel, "", "0", "Alle"},         {ColModel, "", "6", ""},
        {ColModel, "", "", ""},              {ColReadOnly, "", "abc", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChoiceText(ColumnStyle("", c.type, 1, 10, c.choices), c.text), c.shown)
            << int(c.type) << " " << c.text;
}
