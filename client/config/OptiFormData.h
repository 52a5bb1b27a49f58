#pragma once
// What the optimisation window computes without widgets: the saved page and triangle settings,
// the interval reply, the online display's samples, scale and trend, and the time-table lines
// of its settings files.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class ParaTable;
struct OptiSettings;

namespace OptiTextId {
constexpr int Caption = 950, Ready = 951, Pages = 952;   // pages 952 .. 954
constexpr int OptiChannel = 955, LockTime = 956, Seconds = 957, Rotation = 958;
constexpr int PowerTable = 960, RelayColumns = 961, RowTitles = 970;    // 961 .. 967, 970 .. 975
constexpr int BadRowsFrom = 976, TimeTable = 980, TimeColumns = 981;   // 981 .. 985
constexpr int TestTable = 991, Example = 992;
constexpr int Order = 1002;             // items 1003 .. 1005
constexpr int DayClasses = 1006;
constexpr int Port = 1011;              // items 1012, 1013
constexpr int PrintTime = 1014, PrintRelay = 1015, PrintPower = 1016;
constexpr int Shedding = 1021, Reconnection = 1022, MessageText = 1023, MessageCommand = 1024;
constexpr int ExampleShedding = 1027, ExampleReconnection = 1028;
constexpr int Smoothing = 1031, SmoothingTime = 1032;
constexpr int OtherChannel = 1041, CountingChannel = 1042;
constexpr int Interval = 1050, PeriodSecond = 1057, IntervalRange = 1058;
constexpr int Files = 2500;
constexpr int HelpContext = 590;
} // namespace OptiTextId

namespace OptiStep {
constexpr int WhoAmI = 0, Ident = 1, Interval = 2, Factors = 3, Names = 4, Units = 5, RelayNames = 6,
              HList = 7, PList = 8, ExampleShedding = 9, ExampleReconnection = 10, Programme = 11;
}

constexpr int OptiChannels = 64;
constexpr int OptiPages = 3;
constexpr int OptiMaxTimeRows = 15;      // header row included
constexpr int MinInterval = 300, MaxInterval = 86400;

// A TColor value (blue in the high byte) and back.
uint32_t ColorToBgr(const QColor &colour);
QColor BgrToColor(uint32_t bgr);
// An integer as the settings write it: decimal or '$' hex; def when it does not read.
int64_t SettingToInt(const QString &text, int64_t def);

// TAB: the 1-based page, negative while the online display ran.
QString PageSetting(int pageIndex, bool online);
// The saved page: 1 for a value that names no page.
int RestoredPage(const QString &text, int pages = OptiPages);

// TRI: background, line colour, YMax and ordered power of the triangle.
struct TriangleSetting
{
    QColor background{128, 128, 128};
    QColor line{0, 0, 0};
    double yMax = 15;
    double bestellt = 7.5;
};
constexpr const char *DefaultTriangleSetting = "$00808080;$00000000;15;7.5";
QString TriangleSettingText(const TriangleSetting &setting);   // '.' decimals
TriangleSetting ParseTriangleSetting(const QString &text);     // '.' or ',' decimals

// The interval reply ("itv#"): seconds from MinInterval to MaxInterval, else nothing.
std::optional<int> IntervalOf(const QString &line);

// The online command of an optimisation channel.
QString OnlineCommand(int channel);

// One online reply: ordered power, second of the period, momentary power, energy so far and
// the relay characters ('1' on).
struct OnlineSample
{
    double ordered = 0;
    int second = 0;
    double momentary = 0;
    double energy = 0;
    QString relays;
};
// nullopt for a reply with a message line or fewer than five lines, or without a usable period
// factor: such a reply changes nothing.
std::optional<OnlineSample> ParseOnlineReply(const QStringList &lines, double periodFactor);

// The triangle's scale at a new period.
struct OnlineScale
{
    double yMax;
    double step;
};
OnlineScale ScaleFor(double ordered, double yMax);
// The power the period ends at: what came so far plus the momentary power for the rest.
double TrendPower(const OnlineSample &sample, int interval, double periodFactor);

// A time-table line of a settings file: "n." followed by day class, time, Pmax and condition.
// Row numbers past the table add one row, into which the line goes; a table of
// OptiMaxTimeRows rows takes no more lines.
void LoadTimeTableLine(ParaTable &zeit, QString line, QChar sep);

// Settings files: the lines of a file (TAB) or of the example (';') into the mirrors of the
// controls and the tables; a missing field leaves its value as it was, the time table starts again
// from one row.
void ReadOptiSettings(OptiSettings &s, const QStringList &lines, QChar sep);
// The lines the window saves, in the layout the reader takes: options, messages, the power
// table's captions and relay names (not read back), its four value rows, the time table's
// captions (not read back) and its rows. name: the first field, not read back.
QStringList OptiSettingsLines(const OptiSettings &s, const QString &name);

// The built-in example (';'-separated) and its station list.
extern const QStringList OptiExampleLines;
constexpr const char *OptiExampleStations = "A:Produkt;B:Presse;C:Ofen";
