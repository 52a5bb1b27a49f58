/*
 * Parses station replies and the saved topology text into records keyed by station number, writes
 * them back out, builds example networks and turns the link flags into a tree. ReadDirLine and
 * LoadFileText fill Records, while FileText and RecordLine write the layout that LoadFileText
 * reads back. BuildDemo replaces Records and AttachedStation with an example network. Walk
 * rebuilds only the ChildL, ChildR, ParentL and ParentR fields from the links and AttachedStation,
 * so it has to run again after any of these changes. Station texts pass through StationOfAddress,
 * so a field that names no station yields 0 and is skipped.
 */
#include "LanTopology.h"

#include "StationIdent.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringTokenizer>
#include <vector>

namespace {

// Accepts only characters 32..122, so control characters and '{', '|', '}' and '~' make the whole
// line unreadable.
bool Readable(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() < 32 || c.unicode() > 122)
            return false;
    return true;
}

// "B" or "B:" gives station 11; anything else 0.
uint8_t StationOfAddress(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    if (text.isEmpty() || text.size() > 2)
        return 0;
    const uint8_t station = TextToStation(text);
    // The text counts only if converting the number back gives that same text followed by ':'. Any
    // text that does not convert back exactly yields 0.
    return StationToText(station).startsWith(text + QLatin1Char(':')) ? station : 0;
}

// Maps the walk's port to the flag that marks a link on it: port 0 (L) to L+ and port 1 (R) to R+.
int PlusFlag(int port) { return port == 0 ? LanFlag::LPlus : LanFlag::RPlus; }

} // namespace

TopologyRecord *LanTopology::Find(uint8_t station)
{
    const auto it = Records.find(station);
    return it == Records.end() ? nullptr : &it->second;
}

const TopologyRecord *LanTopology::Find(uint8_t station) const
{
    const auto it = Records.find(station);
    return it == Records.end() ? nullptr : &it->second;
}

uint8_t LanTopology::ListedStation(const QString &line)
{
    qsizetype end = 0;
    // Takes at most two leading letters or digits. A third one, or any character other than ':' or
    // ';' after them, rejects the line, so "ABC" gives 0. An empty line gives 0 through
    // StationOfAddress.
    while (end < line.size() && end < 2 && line.at(end).isLetterOrNumber())
        ++end;
    if (end < line.size() && line.at(end) != QLatin1Char(':') && line.at(end) != QLatin1Char(';'))
        return 0;
    return StationOfAddress(line.left(end));
}

LanTopology::LineKind LanTopology::ReadDirLine(const QString &line)
{
    if (!Readable(line))
        return LineKind::Unreadable;
    const QStringList fields = line.split(QLatin1Char(';'));
    // A line without ':' is a station line: field 0 is the address, 1 the model, 2 the version and
    // 4 the name, with field 3 ignored. Missing fields read as empty through value().
    if (!line.contains(QLatin1Char(':'))) {
        TopologyRecord *r = Find(StationOfAddress(fields.at(0)));
        if (r == nullptr)
            return LineKind::Skipped;
        r->Model = ModelIndexOf(fields.value(1));
        r->Version = fields.value(2).left(8);
        r->Name = fields.value(4).left(8);
        return LineKind::Station;
    }
    uint8_t self = 0;
    std::array<uint8_t, 256> links{};
    for (const QString &field : fields) {
        int flag = LinkFlagOf(field.trimmed());
        // Any field whose flag reads as Self but lacks '*' is dropped. When several fields carry
        // '*', the last station wins.
        if (flag == LanFlag::Self && !field.contains(QLatin1Char('*')))
            flag = LanFlag::None;   // "X+" names no port
        const uint8_t station = StationOfAddress(field.section(QLatin1Char(':'), 0, 0));
        if (station == 0 || flag == LanFlag::None)
            continue;
        if (flag == LanFlag::Self)
            self = station;
        else
            links.at(station) = uint8_t(flag);
    }
    if (self == 0)
        return LineKind::Skipped;
    // Creates the record when new. Its whole Links array is replaced by this line's links, but
    // model, version and name keep their values.
    TopologyRecord &r = Records[self];
    r.Station = self;
    r.Links = links;
    r.Links.at(self) = LanFlag::Self;
    return LineKind::Link;
}

QString LanTopology::RecordLine(const TopologyRecord &r)
{
    // Field order is station, model, name, version, which differs from the dir reply's model,
    // version, x, name. LoadFileText reads this order. The model index is clamped so an
    // out-of-range Model still names a model.
    QString line = QStringLiteral("%1;%2;%3;%4")
                       .arg(StationToText(r.Station), QString::fromLatin1(ModelNames.at(size_t(std::clamp(r.Model, 0, ModelCount - 1)))),
                            r.Name, r.Version);
    // Each link is written as the trimmed station text and the flag number, and the record's own
    // Self flag is included. Example: a record for A with B at L+ adds ";B:3".
    for (int s = 1; s <= 255; ++s)
        if (r.Links.at(size_t(s)) != LanFlag::None)
            line += QStringLiteral(";%1%2").arg(StationToText(uint8_t(s)).trimmed()).arg(r.Links.at(size_t(s)));
    return line;
}

QString LanTopology::FileText() const
{
    // The attached station comes first, then the records in ascending station number, because
    // std::map orders them. Every line, the last included, ends in CRLF.
    QStringList lines{StationToText(AttachedStation)};
    for (const auto &[station, r] : Records)
        lines += RecordLine(r);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool LanTopology::LoadFileText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Trailing empty lines are dropped first, so a single line followed by line breaks still
    // counts as one line and is refused.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() <= 1)
        return false;
    // Parses into a local map and swaps it in only at the end. Queried, Selected, layout fields
    // and tree fields of the new records start at their defaults.
    std::map<uint8_t, TopologyRecord> records;
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        const uint8_t station = StationOfAddress(fields.at(0));
        if (station == 0)
            continue;
        TopologyRecord r;
        r.Station = station;
        r.Model = ModelIndexOf(fields.value(1));
        r.Name = fields.value(2).left(8);
        r.Version = fields.value(3).left(8);
        for (const QString &field : fields.mid(4)) {
            // A link field is split at its last ':'. It counts only with a nonempty station part
            // and a numeric flag from Self to RPlus; anything else is ignored.
            const qsizetype colon = field.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            const int flag = field.mid(colon + 1).toInt(&ok);
            const uint8_t linked = colon > 0 ? StationOfAddress(field.left(colon)) : 0;
            if (ok && linked != 0 && flag >= LanFlag::Self && flag <= LanFlag::RPlus)
                r.Links.at(linked) = uint8_t(flag);
        }
        records[station] = r;
    }
    Records = std::move(records);
    // Returns true even when every record line was skipped. An unreadable first line sets
    // AttachedStation to 0.
    AttachedStation = StationOfAddress(lines.at(0));
    return true;
}

bool LanTopology::Walk()
{
    for (auto &[station, r] : Records)
        r.ChildL = r.ChildR = r.ParentL = r.ParentR = 0;
    TopologyRecord *current = Find(AttachedStation);
    if (current == nullptr)
        return true;
    // visited[port][s] marks station s as already reached through that port, which keeps the
    // search from taking the same link twice.
    std::array<std::array<bool, 256>, 2> visited{};
    visited.at(0).at(current->Station) = visited.at(1).at(current->Station) = true;
    int port = 0;
    int steps = 0;
    // A record's own port towards the station it links to: L when its flag for it is L+.
    const auto portTowards = [](const TopologyRecord &r, uint8_t other) {
        // Example: when B's flag for A is L+, B's port back towards A is 0 (L). Any other flag,
        // including R+, counts as port 1 (R).
        return r.Links.at(other) == LanFlag::LPlus ? 0 : 1;
    };
    while (steps < WalkLimit && current != nullptr) {
        ++steps;
        TopologyRecord *next = nullptr;
        // Each record gets at most one child per port, so the tree is binary. Stations are tried
        // in ascending number, and a candidate is refused when its port back towards current
        // already has a child. Example: A attached with B at L+ and B holding A at L+ gives
        // A.ChildL = B and B.ParentL = A.
        if ((port == 0 ? current->ChildL : current->ChildR) == 0) {
            for (int s = 1; s <= 255 && next == nullptr; ++s) {
                if (current->Links.at(size_t(s)) != PlusFlag(port) || visited.at(size_t(port)).at(size_t(s)))
                    continue;
                TopologyRecord *candidate = Find(uint8_t(s));
                if (candidate == nullptr)
                    continue;
                const int back = portTowards(*candidate, current->Station);
                if ((back == 0 ? candidate->ChildL : candidate->ChildR) == 0)
                    next = candidate;
            }
        }
        if (next != nullptr) {
            (port == 0 ? current->ChildL : current->ChildR) = next->Station;
            const int back = portTowards(*next, current->Station);
            (back == 0 ? next->ParentL : next->ParentR) = current->Station;
            visited.at(size_t(port)).at(next->Station) = true;
            visited.at(size_t(back)).at(current->Station) = true;
            port = 0;
            current = next;
        } else if (port == 0) {
            port = 1;
        } else {
            // The climb keeps port 1, so the parent resumes at its R port. Its L side is not
            // searched again. Climbing from the root looks up station 0, which ends the loop when
            // no record has that number.
            current = Find(current->ParentL != 0 ? current->ParentL : current->ParentR);
        }
    }
    // Each loop pass counts as one step. Reaching WalkLimit stops the walk with a partial tree and
    // returns false.
    return steps < WalkLimit;
}

namespace {

// links uses "station flag" pairs separated by commas, and the flag is the LanFlag number.
struct DemoStation
{
    const char *station, *model, *version, *name, *links;
};

// Links as "B 3, C 3".
const std::vector<DemoStation> Network0 = {
    {"A", "R7222", "1.50", "UW1", "B 3,C 3,D 3,F 5"},
    {"B", "R7221", "1.50", "UW2", "A 3,C 3,D 3"},
    {"C", "R7229", "1.50", "UW3", "A 3,B 3,D 3,E 5,H 5,I 5"},
    {"D", "R7221", "1.50", "UW4", "A 3,B 3,C 3,K 5,X1 5"},
    {"K", "R7222", "1.50", "UW5", "D 5,X1 5"},
    {"X1", "R7221", "1.65", "UW6", "D 5,K 5"},
    {"E", "R7222", "1.50", "UW7", "C 3,H 3,I 3"},
    {"F", "R7221", "1.50", "UW8", "A 3,G 5"},
    {"G", "R7229", "1.50", "UW9", "F 3,J 5"},
    {"H", "R7221", "1.50", "UW0", "C 3,E 3,I 3"},
    {"I", "R7221", "1.50", "UW1", "C 3,E 3,H 3"},
    {"J", "R7222", "1.50", "UW2", "G 5"},
};

const std::vector<DemoStation> Network2 = {
    {"A", "R7229", "1.61", "UW2", "B2 3"},
    {"B2", "R7221", "1.60", "UW3", "B1 3,A 5"},
    {"B1", "R7222", "1.50", "UW5", "A1 3,A7 3,B5 3,B2 5"},
    {"A1", "R7221", "1.60", "UW6", "B1 3,A7 3,B5 3,B8 5"},
    {"B8", "R7222", "1.60", "UW7", "A1 3,B3 5"},
    {"B3", "R7221", "1.60", "UW8", "B8 3,B4 5"},
    {"B4", "R7229", "1.60", "UW9", "B3 3"},
    {"A7", "R7221", "1.60", "UW0", "A6 3,A1 5,B1 5,B5 5"},
    {"A6", "R7229", "1.60", "UW1", "A5 3,A7 5"},
    {"B5", "R7221", "1.60", "UW2", "B1 3,A1 3,A7 3"},
    {"A5", "R7222", "1.60", "UW3", "B7 3,A6 5"},
    {"B7", "R7221", "1.60", "UW4", "A9 3,A5 5"},
    {"A9", "R7221", "1.60", "UW5", "A8 3,B7 5"},
    {"A8", "R7221", "1.60", "UW6", "A4 3,A9 5"},
    {"A4", "R7222", "1.60", "UW7", "B6 3,A8 5"},
    {"B6", "R7221", "1.60", "UW8", "A3 3,A4 5"},
    {"A3", "R7221", "1.60", "UW9", "A2 3,B6 5"},
    {"A2", "R7221", "1.60", "UW0", "A3 5"},
};

std::vector<DemoStation> Network1()
{
    // Six stations link each other and X1, X2 with L+; X1 and X2 link every other with R+.
    static const char *const inner[] = {"A", "C", "D", "S2", "W1", "W2"};
    static const char *const models[] = {"R7229", "R7221", "R7229", "R7221", "R7229", "R7221"};
    static const char *const names[] = {"UW3", "UW4", "UW5", "UW6", "UW7", "UW8"};
    // The strings are static and built only once, so the c_str() pointers placed into the returned
    // entries stay valid after the function returns.
    static std::vector<std::string> links;
    if (links.empty()) {
        const std::vector<std::string> all = {"A", "C", "D", "S2", "W1", "W2", "X1", "X2"};
        for (const std::string &self : all) {
            std::string text;
            const bool outer = self == "X1" || self == "X2";
            for (const std::string &other : all)
                if (other != self)
                    text += (text.empty() ? "" : ",") + other + (outer ? " 5" : " 3");
            links.push_back(text);
        }
    }
    std::vector<DemoStation> net;
    // The first six entries of links pair with inner, and entries 6 and 7 belong to X1 and X2 in
    // the order of all.
    for (size_t i = 0; i < 6; ++i)
        net.push_back({inner[i], models[i], "1.60", names[i], links.at(i).c_str()});
    net.push_back({"X1", "R7222", "1.60", "UW9", links.at(6).c_str()});
    net.push_back({"X2", "R7221", "1.60", "UW0", links.at(7).c_str()});
    return net;
}

} // namespace

void LanTopology::BuildDemo(int network, QRandomGenerator &random)
{
    // Any number other than 0 or 1 selects Network2. Clearing Records first drops every earlier
    // record along with its Queried and Selected marks.
    const std::vector<DemoStation> net = network == 0 ? Network0 : network == 1 ? Network1() : Network2;
    Records.clear();
    for (const DemoStation &d : net) {
        TopologyRecord r;
        r.Station = StationOfAddress(QString::fromLatin1(d.station));
        r.Model = ModelIndexOf(QString::fromLatin1(d.model));
        r.Version = QString::fromLatin1(d.version);
        r.Name = QString::fromLatin1(d.name);
        for (const QString &link : QString::fromLatin1(d.links).split(QLatin1Char(','))) {
            const QStringList parts = link.split(QLatin1Char(' '));
            r.Links.at(StationOfAddress(parts.at(0))) = uint8_t(parts.at(1).toInt());
        }
        Records[r.Station] = r;
    }
    // bounded(size - 1) gives 0 .. size - 2 and Records is ordered by station number, so the
    // highest-numbered station is never picked. Example: 12 records give a pick from 0 to 10.
    const int pick = int(random.bounded(quint32(Records.size() - 1)));
    AttachedStation = std::next(Records.begin(), pick)->first;
}
