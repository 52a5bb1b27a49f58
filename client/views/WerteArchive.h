#pragma once
// The archive window's dialogue without widgets: its command and descriptor tables, the index
// query and the archive reads of a period, the widening of a channel selection whose range
// text is too long, the period's limits, the reading of the preparation replies, record
// acceptance, the totals commands and file lines, and the keys of its settings section.

#include "ChartScale.h"
#include "Kurve32.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace WerteArchive {

constexpr int ChannelCount = 64;
constexpr int ListTextLimit = 20;        // longest channel-list text the station takes
constexpr double MaxSpanDays = 31.25;    // ring size 3000 / 96 intervals per day
constexpr double SliceDays = 0.25;       // totals read in 6-hour slices

// Steps of the window's step list.
enum Step { StepWhoAmI = 0, StepIdent = 1, StepInterval = 2, StepFormat = 3, StepNewest = 4,
            StepEnergyUnits = 5, StepPowerUnits = 6, StepNames = 7, StepIndex = 8, StepArchive = 9,
            StepTotalsHead = 10, StepTotalsData = 11 };
enum Quantity { qE = 0, qP = 1, qEMax = 2, qPMax = 3 };
enum Period { pInterval = 0, pDay = 1, pMonth = 2, pYear = 3 };

extern const std::array<const char *, 35> ArchiveCommandTable;

struct ArchiveDescriptor
{
    int TextId;
    QString Tag;             // the archive keyword without '~', sent as it stands
    QString ChannelList;     // filled at each read
    TDaTiForm DaTiForm;
    bool Block;              // read by index range in blocks
    bool Equidistant;
    int From, To;            // fixed index range of the archives not read in blocks
};
const std::array<ArchiveDescriptor, 16> &ArchiveDescriptorTable();
// Row quantity * 4 + period; quantity and period outside 0..3 are taken as 0.
ArchiveDescriptor DescriptorOf(int quantity, int period);
// The command table's tag with '~' ("pMon~").
QString CommandTag(int quantity, int period);
// The unit query of the totals read ("eeinh##" or "peinh##").
QString UnitQuery(int quantity);
// "///" for time stamps at the interval's start, "/" at its end.
QString TimeReference(bool intervalStart);

// Step 8: the archive indexes of start and end.
QString IndexQueryText(TDateTime start, TDateTime end);
struct IndexReply
{
    int From = 0;
    int To = 0;
    bool Valid() const { return To < From; }
};
// Lines 1 and 2 of the reply; a line that is no number gives 0.
IndexReply ParseIndexReply(const QStringList &lines);

// Step 9: the commands of one read and the diagnostics memo lines of a block plan.
struct ArchiveReads
{
    QStringList Commands;
    QStringList Memo;
};
// Block reads of the index range from .. to (to < from), each block after the first starting
// at the index of the one before's last entry.
ArchiveReads BlockReads(const QString &tag, const QString &reference, const QString &list, int from, int to);
// One read per entry n = from - to down to 0; none when from < to.
ArchiveReads EntryReads(const QString &tag, const QString &reference, const QString &list, int from, int to);

// The channels 1..lineCount selected in a list, and the text the station gets for them.
struct ChannelSelection
{
    std::vector<uint8_t> Channels;   // ascending
    QString Text;                    // range list text, at most ListTextLimit characters
    bool Corrected = false;          // the selection was widened to fit
};
// Widens a selection whose range text is longer than the limit: the channels from a lower
// channel to the highest one are all taken (see the window's "Channels corrected!").
ChannelSelection FitChannelSelection(std::vector<uint8_t> channels, int lineCount);

// "hh:mm" as a fraction of a day; non-numbers are 0, an hour >= 24 or minute >= 60 is 0.
double ParseTimeField(const QString &text);
// The span may not exceed MaxSpanDays: a new start moves the end, a new end the start.
TDateTime EndForStart(TDateTime start, TDateTime end);
TDateTime StartForEnd(TDateTime start, TDateTime end);

// Preparation replies.
void ReadFormatLine(const QString &line, bool firstLine, std::array<bool, ChannelCount + 1> &flags);
// The channel list's lines "K%2d = %s" or "F%2d = %s" of a name line (channels 1..64).
QStringList ChannelListLines(const QString &line, const std::array<bool, ChannelCount + 1> &flags);
// The name of a channel list line (characters 7 to 14).
QString NameOfListLine(const QString &listLine);
// "dd.mm.yy?hh:nn:ss;..." with the 9th character made a blank; no value when impossible.
std::optional<TDateTime> RecordTime(QString &line);

// Which records of step 9 reach the chart.
struct RecordFilter
{
    bool Maxima = false;
    bool PeriodMode = false;
    bool BlockMode = false;
    bool BlockHeadPending = false;
    TDateTime LastAccepted = 0;
    TDateTime EndOfPeriod = 0;
    int Count = 0;

    enum class Verdict { Add, Double, Late, Unreadable };
    // line becomes its normalised form ("dd.mm.yy hh:nn:ss;v1;..."); t its time.
    Verdict Judge(QString &line, TDateTime &t) const;
    void Accepted(TDateTime t);
    void LineDone() { if (BlockMode) BlockHeadPending = false; }
};

// Totals: a list entry "A1: 1..3+5" and its commands.
QString TotalsEntry(uint8_t station, const std::vector<uint8_t> &channels);
// A line of a totals list rebuilt, or no value when its address is no station or its channel
// list no valid range list (a ',' would chain a further command).
std::optional<QString> TotalsListLine(const QString &line);
struct TotalsCommand
{
    int Step;
    QString Text;
};
std::vector<TotalsCommand> TotalsCommands(const QString &entry, int quantity, int period, bool intervalStart,
                                          TDateTime start, TDateTime end);
// A reply line as a line of the totals file; no value for a step-11 line under 19 characters.
std::optional<QString> TotalsFileLine(int step, const QString &line, QChar decimalPoint);

// Settings keys of the window's own (the chart page keeps the others).
std::optional<std::array<int, 3>> ParseMaske(const QString &text);
// Days back from today (0..65535) and the time of day; no value when malformed.
struct DatKey
{
    int StartDays, EndDays;
    double StartTime, EndTime;
};
std::optional<DatKey> ParseDat(const QString &text);
QString DatText(const DatKey &dat);

} // namespace WerteArchive
