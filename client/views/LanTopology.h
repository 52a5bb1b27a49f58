#pragma once
// The bus topology without widgets: the stations' records with their link flags, the replies
// that fill them, the file "TOPOLOGY.LAN", the example networks and the walk that turns the
// links into a tree rooted at the attached station.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>

class QRandomGenerator;

namespace LanFlag {
constexpr uint8_t None = 0, Self = 1, L = 2, LPlus = 3, R = 4, RPlus = 5;
}

struct TopologyRecord
{
    uint8_t Station = 0;
    bool Queried = false;              // its bus status was requested
    bool Selected = false;             // its values are polled
    int Column = 0;
    int Row = 0;
    bool Drawn = false;                // placed and drawn in the last pass
    int Model = 0;
    QString Version;                   // at most 8 characters
    QString Name;                      // at most 8 characters
    std::array<uint8_t, 65> Selectors{};   // rows 1..64: 0 none, 1 power, 2 energy
    std::array<uint8_t, 256> Links{};      // stations 1..255: LanFlag
    // Set by the walk (station numbers, 0 none).
    uint8_t ChildL = 0, ChildR = 0, ParentL = 0, ParentR = 0;
};

class LanTopology
{
public:
    static constexpr int WalkLimit = 6000;
    static constexpr int DemoNetworks = 3;

    std::map<uint8_t, TopologyRecord> Records;   // by station
    uint8_t AttachedStation = 0;

    TopologyRecord *Find(uint8_t station);
    const TopologyRecord *Find(uint8_t station) const;
    void Clear() { Records.clear(); }

    // The station of a station-list line of the identification ("A1;NAME;..." or "A1: ..."),
    // 0 when the line names none. Only this number goes into a command.
    static uint8_t ListedStation(const QString &line);
    // A line of the "dirs" reply. Link lines ("B: *;A: L+") update the record of the station
    // marked '*' (created when new); station lines ("B;R7221;1.50;x;UW2") update an existing
    // record's model, version and name.
    enum class LineKind { Link, Station, Unreadable, Skipped };
    LineKind ReadDirLine(const QString &line);

    // The file: the attached station, then one line per record.
    QString FileText() const;
    // False (nothing changed) for a text of at most one line.
    bool LoadFileText(const QString &text);

    // Network 0..2; the attached station is picked among all records but the last.
    void BuildDemo(int network, QRandomGenerator &random);

    // The tree of the links with '+', port L before R; false when it needs WalkLimit steps.
    bool Walk();

    // Saved line of one record: "A: ;R7221 ;UW1;1.50;B:3".
    static QString RecordLine(const TopologyRecord &r);
};
