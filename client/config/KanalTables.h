#pragma once
// What the channel window computes without its widgets: its keyword table and column styles,
// which steps a model has, the Format column read from and written to a station, the row titles
// the module ids and channel names give, and the whole-channel file (".CHN") with all three
// tables.

#include "ParaTabStyle.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class ParaTable;

namespace KanalTextId {
constexpr int Caption = 250;            // pages 251 .. 254 follow
constexpr int ChannelColumns = 260;     // 260 .. 273
constexpr int LonColumns = 280;         // 280 .. 288
constexpr int AnalogColumns = 290;      // 290 .. 297
constexpr int PasteBlock = 19;
constexpr int ChannelFiles = 2520;
constexpr int LonFiles = 2525;
constexpr int AnalogFiles = 2530;
constexpr int HelpContext = 540;
} // namespace KanalTextId

namespace KanalStep {
constexpr int Version = 1, Ident = 2, FirstChannel = 3, LastChannelWrite = 14, Format = 15, ModuleIds = 16,
              FirstAnalog = 17, AnaEinh = 21, LastAnalog = 23, LName = 24, LonId = 26, LonType = 27, LastLon = 31;
}

// Index = step.
extern const std::array<const char *, 32> ChannelKeywordTable;

constexpr int MaxChannelRows = 64;
// The most analog inputs a station has; a larger reported count is taken as this.
constexpr int MaxAnalogRows = 128;

std::vector<TParaTabStyle> ChannelColumnStyles();
std::vector<TParaTabStyle> AnalogColumnStyles();
std::vector<TParaTabStyle> LonColumnStyles();

// The step of a grid column and the column of a step, for the three grids in file order.
enum class KanalGrid { Channels, Analog, Lon };
int FirstStepOf(KanalGrid grid);            // the step of column 1
int LastStepOf(KanalGrid grid);

// False for steps the station's model or class does not have: analog steps only for classes 2
// and 3 ("AnaEinh" not for the R7229), LON steps only for class 3.
bool KeywordAllowed(int step, int modelIndex, int modelClass);

// "Channel" and the keyword names of the steps first .. last, TAB-separated.
QString BuildHeader(int first, int last);

// The Format column for channelCount channels from a "Format##" reply line: "1;" for each channel
// the line names, "0;" otherwise. A field that is no number names channel 1; channels outside
// 1..64 are ignored.
QString FormatColumnText(const QString &line, int channelCount);
// The channels whose Format cell is "1", as "a..b" runs joined by '+'; "0" for none.
QString FormatChannelList(const ParaTable &channels, int channelCount);

// Row titles from an "AnaModID" reply: analog row g "Chn<g>/<module>", and for module 0 the
// channel row g "Chn<g>/V". Ids outside 0..5 leave the row as it is.
void ApplyModuleIds(const QString &line, int analogCount, ParaTable &analog, ParaTable &channels);
// LON row titles "<nn>/<channel name>" from the channel grid's names.
void ApplyLonTitles(ParaTable &lon, const ParaTable &channels);

// The whole-channel file: the title line, then one line per column of the three grids, the
// parameter name and TAB + cell per data row; analog lines padded with "0" to padAnalogTo
// values.
QString ChannelFileText(const QString &title, const ParaTable &channels, const ParaTable &analog,
                        const ParaTable &lon, int padAnalogTo);

struct ChannelFileLoad
{
    enum class Result { Loaded, Empty, NotChannelFile, OtherModel };
    Result result = Result::Empty;
    int notTaken = 0;   // lines no grid knows
    int total = 0;      // lines of the file
};
// Loads the lines of a whole-channel file into the grids: line 1 must hold the caption and,
// unless modelIndex is 0, the model name (both without regard to case); nothing changes
// otherwise. The values become changes: the columns' last-read values stay.
ChannelFileLoad LoadChannelFileLines(const QStringList &lines, const QString &caption, int modelIndex,
                                     ParaTable &channels, ParaTable &analog, ParaTable &lon);
