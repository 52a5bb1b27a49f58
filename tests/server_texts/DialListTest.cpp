/*
 * Checks DialList, a list of "short;name;number" lines. Store trims the fields, drops semicolons
 * from the short name and the name, and replaces the line whose short name matches exactly. It
 * keeps the lines in the order the expectations show and refuses entries that are incomplete or
 * have unusable short names; a refusal leaves the list unchanged. FindDialEntry, Remove,
 * DialNumber and SplitDialLine then read the lines back.
 */
#include "DialList.h"

#include <gtest/gtest.h>

TEST(DialList, FieldsAreTrimmedAndLoseTheirSemicolons)
{
    DialList list;
    // " A;1 " becomes "A1" and " Station; Nord " becomes "Station Nord". The inner space of the
    // number stays.
    EXPECT_EQ(list.Store(" A;1 ", " Station; Nord ", "0 815"), DialList::Stored);
    EXPECT_EQ(list.Lines(), QStringList{"A1;Station Nord;0 815"});
    EXPECT_EQ(list.FindDialEntry("A1"), 0);
    // Lookup matches only a whole short name, so the prefix "A" is not found.
    EXPECT_EQ(list.FindDialEntry("A"), -1);
}

TEST(DialList, TheSameShortNameReplacesItsLineAndTheListStaysSorted)
{
    // The constructor sorts the given lines. The expected order, a, b, C, ignores case.
    DialList list({"b;Bern;1", "C;Chur;2", "a;Aarau;3"});
    EXPECT_EQ(list.Lines(), (QStringList{"a;Aarau;3", "b;Bern;1", "C;Chur;2"}));
    EXPECT_EQ(list.Store("b", "Zug", "9"), DialList::Stored);
    EXPECT_EQ(list.Lines(), (QStringList{"a;Aarau;3", "b;Zug;9", "C;Chur;2"}));
    // "B2" is expected before "b". A change to the sort rule shows up in this line.
    EXPECT_EQ(list.Store("B2", "Basel", "4"), DialList::Stored);
    EXPECT_EQ(list.Lines(), (QStringList{"a;Aarau;3", "B2;Basel;4", "b;Zug;9", "C;Chur;2"}));
}

TEST(DialList, EntriesThatWouldSpoilTheSettingsAreRefused)
{
    struct Case { const char *shortName, *name, *number; DialList::StoreResult result; };
    // Blank fields, fields that are only a semicolon, short names containing '=', '[' or ']', and
    // a short name that differs from an existing one only in case are refused. The exact same
    // short name "AB" replaces the existing line.
    const Case cases[] = {
        {"  ", "Name", "1", DialList::Incomplete},
        {"K", " ", "1", DialList::Incomplete},
        {"K", "Name", "  ", DialList::Incomplete},
        {" ; ", "Name", "1", DialList::Incomplete},
        {"K=1", "Name", "1", DialList::BadShortName},
        {"[K", "Name", "1", DialList::BadShortName},
        {"K]", "Name", "1", DialList::BadShortName},
        {"ab", "Name", "1", DialList::ShortNameCaseClash},
        {"AB", "Name", "1", DialList::Stored},
    };
    for (const Case &c : cases) {
        DialList list({"AB;Alt;7"});
        EXPECT_EQ(list.Store(c.shortName, c.name, c.number), c.result) << c.shortName;
        if (c.result != DialList::Stored) {
            EXPECT_EQ(list.Lines(), QStringList{"AB;Alt;7"}) << c.shortName;
        }
    }
}

TEST(DialList, TheNumberIsTakenAfterTheLastSemicolon)
{
    DialList list;
    ASSERT_EQ(list.Store("1", "2", "00;0815"), DialList::Stored);
    EXPECT_EQ(list.Lines(), QStringList{"1;2;00;0815"});
    // DialNumber takes the text after the last ';' and gives "0815", while SplitDialLine keeps
    // "00;0815" whole as the number.
    EXPECT_EQ(DialNumber(list.Lines().at(0)), "0815");
    const DialFields f = SplitDialLine(list.Lines().at(0));
    EXPECT_EQ(f.shortName, "1");
    EXPECT_EQ(f.name, "2");
    EXPECT_EQ(f.number, "00;0815");
}

TEST(DialList, RemovingChecksTheIndex)
{
    DialList list({"A;a;1", "B;b;2"});
    list.Remove(0);
    EXPECT_EQ(list.Lines(), QStringList{"B;b;2"});
    // An index past the end and a negative index both throw std::out_of_range.
    EXPECT_THROW(list.Remove(1), std::out_of_range);
    EXPECT_THROW(list.Remove(-1), std::out_of_range);
}
