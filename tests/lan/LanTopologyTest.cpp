// The topology records: reply lines, the file, the example networks and the walk.
#include "LanTopology.h"
#include "StationIdent.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Parses a letter address in the same way as the drawing tests' helper.
uint8_t St(const char *address) { return TextToStation(QString::fromLatin1(address) + ": "); }

// Station with links given as {station, flag}.
void Add(LanTopology &t, const char *station, std::initializer_list<std::pair<const char *, int>> links)
{
    // Only the station and its links are set. Model, name and version keep their defaults.
    TopologyRecord r;
    r.Station = St(station);
    for (const auto &[s, f] : links)
        r.Links.at(St(s)) = uint8_t(f);
    t.Records[r.Station] = r;
}

} // namespace

TEST(LanTopology, LinkAndStationLines)
{
    LanTopology t;
    // A station line fills an existing record, so before any link line for B it is skipped and no
    // record is created.
    EXPECT_EQ(t.ReadDirLine("B;R7221;1.50;x;UW2"), LanTopology::LineKind::Skipped);   // no record yet
    // The items map to flags as checked below: "*" marks the station itself as 1, L+ is 3, L is 2,
    // R+ is 5 and R is 4.
    EXPECT_EQ(t.ReadDirLine("B: *;A: L+;C: L;D: R+;E: R;F: X+"), LanTopology::LineKind::Link);
    // The fields are station, model, version, an unused field and the name. The name is cut to
    // eight characters, so "UW2LONGNAME" becomes "UW2LONGN".
    EXPECT_EQ(t.ReadDirLine("B;R7221;1.50;x;UW2LONGNAME"), LanTopology::LineKind::Station);
    ASSERT_EQ(t.Records.size(), 1u);
    const TopologyRecord &b = t.Records.at(St("B"));
    EXPECT_EQ(b.Links.at(St("B")), 1);
    EXPECT_EQ(b.Links.at(St("A")), 3);
    EXPECT_EQ(b.Links.at(St("C")), 2);
    EXPECT_EQ(b.Links.at(St("D")), 5);
    EXPECT_EQ(b.Links.at(St("E")), 4);
    EXPECT_EQ(b.Links.at(St("F")), 0);   // "X+" is no port
    EXPECT_EQ(b.Model, ModelIndexOf("R7221"));
    EXPECT_EQ(b.Version, "1.50");
    EXPECT_EQ(b.Name, "UW2LONGN");
}

TEST(LanTopology, MalformedDirLines)
{
    struct Case
    {
        QString line;
        LanTopology::LineKind kind;
    };
    // No case may create a record. Lines with characters outside the accepted range are
    // Unreadable, while lines without a usable own-station item are Skipped.
    const std::vector<Case> cases = {
        {"A: L+;C: R+", LanTopology::LineKind::Skipped},               // no '*': no station
        {QString("B: *;A: L") + QChar(0x81), LanTopology::LineKind::Unreadable},
        {"B: *;A: L{", LanTopology::LineKind::Unreadable},             // '{' is above 122
        {"B: *\t", LanTopology::LineKind::Unreadable},
        {"Z5: *;A: L+", LanTopology::LineKind::Skipped},              // above 255
        {"@: *", LanTopology::LineKind::Skipped},
        {":::;;;", LanTopology::LineKind::Skipped},
        {"", LanTopology::LineKind::Skipped},
    };
    for (const Case &c : cases) {
        LanTopology t;
        // The line is written with the failure message, so a failing case can be identified.
        EXPECT_EQ(t.ReadDirLine(c.line), c.kind) << c.line.toStdString();
        EXPECT_TRUE(t.Records.empty()) << c.line.toStdString();
    }
    LanTopology t;
    // Only the item with the bad address is dropped; the rest of the line still builds B's record.
    EXPECT_EQ(t.ReadDirLine("B: *;Z5: L+;A: L+"), LanTopology::LineKind::Link);   // the bad item alone goes
    EXPECT_EQ(t.Records.at(St("B")).Links.at(St("A")), 3);
}

TEST(LanTopology, ASecondLinkLineOfAStationUpdatesItsRecord)
{
    LanTopology t;
    t.ReadDirLine("B: *;A: L+");
    t.ReadDirLine("B;R7221;1.50;x;UW2");
    // The second link line replaces B's whole link set, so A falls back to 0. The name from the
    // station line stays.
    t.ReadDirLine("B: *;C: R+");
    ASSERT_EQ(t.Records.size(), 1u);
    const TopologyRecord &b = t.Records.at(St("B"));
    EXPECT_EQ(b.Links.at(St("A")), 0);
    EXPECT_EQ(b.Links.at(St("C")), 5);
    EXPECT_EQ(b.Name, "UW2");
}

TEST(LanTopology, ListedStationIsRebuiltFromTheNumber)
{
    // The leading address, up to ';' or ':', gives the number: "A1" is 2 and "B" is 11. Text with
    // spaces and commas, an address above 255, lower case and empty text all give 0.
    EXPECT_EQ(LanTopology::ListedStation("A1;ZENTRALE;R7222 ;V3.12"), 2);
    EXPECT_EQ(LanTopology::ListedStation("B: x"), 11);
    EXPECT_EQ(LanTopology::ListedStation("A,rel 1 =1: x"), 0);
    EXPECT_EQ(LanTopology::ListedStation("Z5;X"), 0);
    EXPECT_EQ(LanTopology::ListedStation("ab: x"), 0);
    EXPECT_EQ(LanTopology::ListedStation(""), 0);
}

TEST(LanTopology, FileRoundTrip)
{
    LanTopology t;
    t.AttachedStation = St("A");
    // A lists B, C and D on L+ and F on R+.
    t.ReadDirLine("A: *;B: L+;C: L+;D: L+;F: R+");
    t.ReadDirLine("A;R7221 ;1.50;x;UW1");
    t.ReadDirLine("B: *;A: L+");
    const QString text = t.FileText();
    // The first line holds the attached station. Then there is one line per record, in station
    // order: address, model (UNKNOWN when no station line was read), name, version, and an
    // address:flag pair for each non-zero flag. Every line ends in CR LF.
    EXPECT_EQ(text, "A: \r\nA: ;R7221 ;UW1;1.50;A:1;B:3;C:3;D:3;F:5\r\nB: ;UNKNOWN;;;A:3;B:1\r\n");
    LanTopology u;
    ASSERT_TRUE(u.LoadFileText(text));
    // Saving the loaded topology gives back the same text, character for character.
    EXPECT_EQ(u.FileText(), text);
    EXPECT_EQ(u.AttachedStation, St("A"));

    LanTopology empty;
    empty.AttachedStation = St("C");
    // With no records, only the attached-station line is written.
    EXPECT_EQ(empty.FileText(), "C: \r\n");
}

TEST(LanTopology, MalformedFiles)
{
    struct Case
    {
        QString text;
        bool loads;
        QString saved;   // the file saved after the load
    };
    // Every case starts from a topology holding C. A failed load leaves C as it was; a successful
    // load replaces it with what the file holds.
    const std::vector<Case> cases = {
        {"A: \r\n", false, ""},
        {"", false, ""},
        {"A: \nB: ;R7221 ;UW1;1.50;A:9;C:0;D:x;E:5;Z5:3;:3;F3\n", true, "A: \r\nB: ;R7221 ;UW1;1.50;E:5\r\n"},
        {"A: \nZ9: ;R7221\nnonsense\nB\n", true, "A: \r\nB: ;UNKNOWN;;\r\n"},
        {"A: \nB: ;R7221 ;VERYLONGNAME;1.2345678901\n", true, "A: \r\nB: ;R7221 ;VERYLONG;1.234567\r\n"},
    };
    for (const Case &c : cases) {
        LanTopology t;
        t.AttachedStation = St("C");
        // "C: *" alone creates C's record, with its own flag set to 1.
        t.ReadDirLine("C: *");
        EXPECT_EQ(t.LoadFileText(c.text), c.loads) << c.text.toStdString();
        EXPECT_EQ(t.FileText(), c.loads ? c.saved : QString("C: \r\nC: ;UNKNOWN;;;C:1\r\n")) << c.text.toStdString();
    }
}

TEST(LanTopology, WalkFollowsOnlyPlusLinksLowestFirst)
{
    LanTopology t;
    t.AttachedStation = St("A");
    // E is linked on plain L (flag 2), and G has no record of its own.
    Add(t, "A", {{"B", 3}, {"C", 3}, {"D", 5}, {"E", 2}, {"G", 3}});
    Add(t, "B", {{"A", 3}, {"C", 3}});
    Add(t, "C", {{"A", 3}, {"B", 3}});
    Add(t, "D", {{"A", 5}});
    Add(t, "E", {{"A", 4}});
    ASSERT_TRUE(t.Walk());
    const auto &r = t.Records;
    EXPECT_EQ(r.at(St("A")).ChildL, St("B"));   // lowest of B, C, G (G has no record)
    EXPECT_EQ(r.at(St("A")).ChildR, St("D"));
    EXPECT_EQ(r.at(St("B")).ChildL, St("C"));
    EXPECT_EQ(r.at(St("B")).ParentL, St("A"));
    EXPECT_EQ(r.at(St("D")).ParentR, St("A"));
    EXPECT_EQ(r.at(St("E")).ParentL + r.at(St("E")).ParentR, 0);   // flag 2 is not followed
    EXPECT_EQ(r.at(St("C")).ChildL, 0);

    // The attached station Q has no record. The walk still succeeds but sets no children.
    LanTopology none;
    none.AttachedStation = St("Q");
    Add(none, "A", {{"B", 3}});
    EXPECT_TRUE(none.Walk());
    EXPECT_EQ(none.Records.at(St("A")).ChildL, 0);
}

TEST(LanTopology, DemoNetworksWalkAndNeverAttachTheLast)
{
    // A fixed seed gives repeatable draws, and every network is built 20 times from different
    // draws.
    QRandomGenerator random(7);
    const size_t sizes[] = {12, 8, 18};
    for (int n = 0; n < LanTopology::DemoNetworks; ++n) {
        for (int i = 0; i < 20; ++i) {
            LanTopology t;
            t.BuildDemo(n, random);
            ASSERT_EQ(t.Records.size(), sizes[n]);
            // Records is ordered by station number, so rbegin is the record with the highest
            // number.
            EXPECT_NE(t.AttachedStation, t.Records.rbegin()->first);
            EXPECT_NE(t.Find(t.AttachedStation), nullptr);
            EXPECT_TRUE(t.Walk());
        }
    }
    LanTopology t;
    t.BuildDemo(0, random);
    // These lines match even after the earlier random draws, so A's and X1's records do not depend
    // on them.
    EXPECT_EQ(LanTopology::RecordLine(t.Records.at(St("A"))), "A: ;R7222 ;UW1;1.50;B:3;C:3;D:3;F:5");
    EXPECT_EQ(LanTopology::RecordLine(t.Records.at(St("X1"))), "X1: ;R7221 ;UW6;1.65;D:5;K:5");
}
