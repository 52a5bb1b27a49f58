#pragma once
// The load-optimisation programmes of a station without the window: what the optimisation
// window holds (OptiSettings), the time-table check, and the generator that turns the tables
// into the programme lines the station stores. The reader of the station's programmes is in
// OptiAnalyse.h.

#include "OXAunit.h"
#include "ParaTable.h"

#include <QString>
#include <QStringList>
#include <array>

namespace OptiLimits {
constexpr int Channels = 64;
constexpr int MaxTimeRows = 15;         // header row included
constexpr int ConditionLength = TimeEntryRecord::MaxText;
constexpr int EditLength = 10;          // Edit1..Edit4
constexpr int MinInterval = 300;
constexpr int MaxInterval = 86400;
constexpr int MaxP18Length = 124;       // without the closing apostrophe
}

// Rows of TableLeist (column n = relay n) and columns of TableZeit.
namespace LeistRow { enum : int { Names = 1, Shedding = 2, Reconnection = 3, LeadTime = 4, MinDuration = 5 }; }
namespace ZeitCol { enum : int { Label = 0, DayClass = 1, Time = 2, Pmax = 3, Condition = 4 }; }

// Everything the generator reads and the analyser writes. The tables are the window's grids
// (plain ParaTables in tests); the other members mirror the window's controls and state.
struct OptiSettings
{
    ParaTable *TableLeist = nullptr;    // relay count + 1 columns, 6 rows
    ParaTable *TableZeit = nullptr;     // 5 columns, at most MaxTimeRows rows

    // Page 1
    QString EditOptKana = QStringLiteral("1");    // optimisation channel
    QString EditSperr = QStringLiteral("10");     // lock time, seconds
    bool CheckRota = false;
    int GroupZuschalt = 0;              // reconnection order: 0 forward, 1 backward, 2 none
    // Page 2
    int GroupMeld = 0;                  // message port: 0 COM1, 1 COM2
    bool CheckZeit = false;
    bool CheckRelay = false;
    bool CheckPMom = false;
    QString Edit1, Edit2;               // shedding message text and command
    QString Edit3, Edit4;               // reconnection message text and command
    bool CheckGlatt = false;            // smoothing
    QString EditGlatt = QStringLiteral("5");
    bool ZahlCheck = false;             // other counting channel
    QString EditAnderer = QStringLiteral("1");

    // Station state
    int Interval = 900;                 // seconds
    double PeriodFactor = 0.25;         // interval / power factor of the optimisation channel
    int ChannelCount = OptiLimits::Channels;
    int RelayCount = 6;                 // 4 or 6
    std::array<QString, OptiLimits::Channels> ChannelNames;
    std::array<QString, OptiLimits::Channels> Units;
    std::array<float, OptiLimits::Channels> Factors{};
    int OptKanal = 0;                   // set by a send or an analysis
    float PFaktor = 0;                  // the triangle's power factor, set with OptKanal
    int HEntries = 0;                   // time programmes found by the last analysis
    TOptiCollection TimeEntries;        // filled by CheckTimeTable
    TSpeziStringList PList, HList;      // programme texts, index = programme number
};

// ':' -> 2 (counter form "K5:120"); K, k, V or v -> 1 (channel reference); else 0 (a number).
int ClassifyThresholdCell(const QString &text);

// Integer of a text, blanks around it allowed; def when it does not read.
int StrToIntDef(const QString &text, int def);

// Fixed form with at most `precision` significant digits and `digits` decimals ('.' as point);
// a value with more integer digits than `precision` is written in exponent form.
QString FloatToStrF(double value, int precision, int digits);

// Channel in programme and cell texts: 1..24 "K1".. or "1"..; 25..32 "V1".. or "25"..; above 32
// "K33".. or "33".. (the number); empty outside 1..64.
QString ProgrammeChannelText(int channel, bool withPrefix);

// Files a "plist"/"hlist" reply line "P 17='...'" under its programme number; blanks and
// apostrophes are dropped (outside double quotes for P 17 and P 18). A line without a number
// is added at the end.
void AddProgrammeListLine(TSpeziStringList &list, const QString &line, bool pList);

// A time of day (fraction of a day) as "hh:nn".
QString ClockText(double time);

// Labels "n.", "0", "00:00", "0", "" for every time-table row from `from` on.
void InitTimeTableRows(ParaTable &table, int from);

// Result of the time-table check: the valid rows come first, sorted; rejected rows follow from
// row Count + 1 on. The window shows text 980 (none rejected) or text 976 with Count + 1 in red
// and puts its cursor on column 1 of row Count + 1.
struct TimeTableCheck
{
    int Count = 0;
    int Rejected = 0;
};

// Rebuilds `entries` from the table (Pmax > 0, no duplicates) and writes them back sorted.
TimeTableCheck CheckTimeTable(ParaTable &table, TOptiCollection &entries);

// What a send or an example message gives: the lines to send after the station address, each
// with its closing apostrophe, or a refusal text number with its arguments and no line.
struct ProgrammeResult
{
    QStringList Lines;
    int TextId = 0;         // 0: lines generated; 157, 158, 159, 1043 (status line), 1058
    QStringList Args;       // 1043: channel, unit, other channel, its unit; 1058: 300, 86400
    TimeTableCheck Check;   // the time-table check of the send
};

namespace OptiTextId {
constexpr int P18TooLong = 157;
constexpr int CannotGenerate = 158;
constexpr int ChannelOutOfRange = 159;
constexpr int UnitMismatch = 1043;
constexpr int IntervalOutOfRange = 1058;
}

// The send: checks the time table, then every programme line; sets OptKanal, PeriodFactor and
// PFaktor from the optimisation channel.
ProgrammeResult GenerateProgrammes(OptiSettings &s);

// The example message of the shedding (kind 9) or reconnection (kind 10) step: one line.
ProgrammeResult ExampleMessage(const OptiSettings &s, bool shedding);

// Pieces of the generator, exposed for the tests.
QString BuildMessageTokens(const OptiSettings &s, const QString &text, const QString &command);
QString TimeLimitTokens(const QString &text, double pmax, double periodFactor);
QString StripTrailingZeros(QString text);
bool RelayColumnUsed(const ParaTable &table, int n);
