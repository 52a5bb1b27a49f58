/*
 * Holds the channel window's tables and grid logic without widgets: the keyword table indexed by
 * step, the column styles, and the mapping of step to grid column. It also covers the Format and
 * module-id replies and the whole-channel file text and its loading. FirstStepOf and LastStepOf
 * are the one place that ties a step to a column; the step binding, ChannelFileText and
 * LoadChannelFileLines all derive columns from them. The steps fall into the three grids in file
 * order: channels 3..15, analog 17..23 and LON 24..31.
 */
#include "KanalTables.h"

#include "OXAunit.h"
#include "ParaTable.h"
#include "StationIdent.h"

#include <algorithm>

const std::array<const char *, 32> ChannelKeywordTable = {
    "whoami", "ver.", "aa:dirn_,",
    "Kanal## **", "ZKonst## **", "URat## **", "IRat## **", "EEinh## **", "PEinh## **", "PFaktor## **",
    "Puls## **", "KFix## **", "Flanke## **", "EinAus## **", "StartStop## **", "Format##",
    "AnaModID## **", "AnaMode## **", "AnaFaktor## **", "AnaOffset## **", "AnaReso## **", "AnaEinh## **",
    "AnaUSel## **", "AnaSSel## **",
    "LName## **", "KMode## **", "LonID## **", "LonType## **", "LonFak## **", "LonOff## **", "LonKan## **",
    "lonstop## **"};

namespace {

const QChar Tab = QLatin1Char('\t');

struct ColumnRow
{
    uint8_t type;
    int length;
    int widthUnits;
    const char *choices = "";
};

std::vector<TParaTabStyle> Styles(int firstCaptionId, const std::vector<ColumnRow> &rows)
{
    std::vector<TParaTabStyle> styles;
    for (size_t c = 0; c < rows.size(); ++c) {
        TParaTabStyle s;
        // Caption ids run on from firstCaptionId, one per column; the 14 channel columns take
        // 260..273.
        s.CaptionId = firstCaptionId + int(c);
        s.Caption = QString();
        s.ParaColumnType = rows.at(c).type;
        s.Length = rows.at(c).length;
        s.WidthUnits = rows.at(c).widthUnits;
        s.Choices = QString::fromLatin1(rows.at(c).choices);
        styles.push_back(s);
    }
    return styles;
}

// Indexed by module id, so only ids 0..5 have a name.
constexpr std::array<const char *, 6> AnalogModuleNames = {"--", "AE", "AA", "REL", "R4", "R5"};

// The grid's data column col as a file line: the name, then TAB + cell per data row.
QString ColumnLine(const ParaTable &grid, int col, const QString &name, int padTo)
{
    QString line = name;
    for (int row = 1; row < grid.RowCount(); ++row)
        line += Tab + StripControlChars(grid.GetCell(col, row), false);
    // Pads up to padTo values; for example 8 data rows with padTo 128 add 120 "0" fields, and
    // padTo 0 adds none.
    for (int n = grid.RowCount() - 1; n < padTo; ++n)
        line += Tab + QLatin1Char('0');
    return line;
}

} // namespace

std::vector<TParaTabStyle> ChannelColumnStyles()
{
    return Styles(KanalTextId::ChannelColumns,
                  {{ColText, 7, 11}, {ColFree, 8, 12}, {ColDecimal, 10, 10}, {ColDecimal, 10, 10},
                   {ColDecimal, 10, 10}, {ColText, 4, 7}, {ColText, 4, 7}, {ColDecimal, 10, 10},
                   {ColDecimal, 4, 6}, {ColStates4, 1, 6}, {ColEdge, 1, 6}, {ColCheck, 1, 6},
                   {ColCheck, 1, 6}, {ColCheck, 1, 6}});
}

std::vector<TParaTabStyle> AnalogColumnStyles()
{
    return Styles(KanalTextId::AnalogColumns,
                  {{ColNumber, 8, 9}, {ColNumber, 1, 7}, {ColDecimal, 10, 10}, {ColDecimal, 10, 10},
                   {ColDecimal, 10, 10}, {ColText, 4, 7}, {ColLinked, 1, 7}, {ColStates3, 1, 7, "+/-;+;-"}});
}

std::vector<TParaTabStyle> LonColumnStyles()
{
    return Styles(KanalTextId::LonColumns,
                  {{ColText, 11, 14}, {ColFree, 20, 25}, {ColDecimal, 2, 7}, {ColIdentifier, 14, 18},
                   {ColReadOnly, 10, 10}, {ColDecimal, 10, 10}, {ColDecimal, 10, 10}, {ColDecimal, 10, 10},
                   {ColCheck, 1, 6}});
}

int FirstStepOf(KanalGrid grid)
{
    // Steps 16 (ModuleIds) and 0..2 belong to no grid.
    return grid == KanalGrid::Channels ? KanalStep::FirstChannel
         : grid == KanalGrid::Analog   ? KanalStep::FirstAnalog
                                       : KanalStep::LName;
}

int LastStepOf(KanalGrid grid)
{
    // The channel range ends at Format, so Format has column 13 in the grid and in the file even
    // though channel writes stop at step 14.
    return grid == KanalGrid::Channels ? KanalStep::Format
         : grid == KanalGrid::Analog   ? KanalStep::LastAnalog
                                       : KanalStep::LastLon;
}

bool KeywordAllowed(int step, int modelIndex, int modelClass)
{
    // The LON check comes first because LON steps are also above ModuleIds; steps below ModuleIds
    // are allowed for every model.
    if (step >= KanalStep::LName)
        return modelClass == 3;
    if (step >= KanalStep::ModuleIds)
        return (modelClass == 2 || modelClass == 3) && !(step == KanalStep::AnaEinh && modelIndex == 8);
    return true;
}

QString BuildHeader(int first, int last)
{
    QString header = QStringLiteral("Channel");
    for (int step = first; step <= last; ++step)
        header += Tab + KeywordName(QString::fromLatin1(ChannelKeywordTable.at(size_t(step))));
    return header;
}

QString FormatColumnText(const QString &line, int channelCount)
{
    std::array<bool, MaxChannelRows + 1> flags{};
    for (const QString &field : line.split(QLatin1Char(';'))) {
        bool ok = false;
        const int n = field.trimmed().toInt(&ok);
        // An empty field counts as channel 1 too, so an empty line or a trailing ';' flags channel
        // 1; "3;x;70" with channelCount 4 gives "1;0;1;0;".
        const int channel = ok ? n : 1;
        if (channel >= 1 && channel <= MaxChannelRows)
            flags.at(size_t(channel)) = true;
    }
    QString text;
    // Channels past 64 are never listed, even with a larger channelCount.
    for (int c = 1; c <= std::min(channelCount, MaxChannelRows); ++c)
        text += flags.at(size_t(c)) ? QStringLiteral("1;") : QStringLiteral("0;");
    return text;
}

QString FormatChannelList(const ParaTable &channels, int channelCount)
{
    std::vector<int> flagged;
    // Limited as well by the grid's data rows, so a short grid is never read past its end.
    const int last = std::min({channelCount, MaxChannelRows, channels.RowCount() - 1});
    for (int row = 1; row <= last; ++row)
        if (channels.GetCell(13, row) == QLatin1String("1"))
            flagged.push_back(row);
    return flagged.empty() ? QStringLiteral("0") : RowRangeList(flagged);
}

void ApplyModuleIds(const QString &line, int analogCount, ParaTable &analog, ParaTable &channels)
{
    QString rest = line;
    const int fields = CountChar(line, QLatin1Char(';')) + 1;
    // Only as many fields as analog rows are read; extra fields are ignored.
    for (int g = 1; g <= std::min(fields, analogCount); ++g) {
        bool ok = false;
        // The field is cut before the range check, so a skipped id still moves on to the next
        // field.
        const int id = CutField(rest, QLatin1Char(';')).trimmed().toInt(&ok);
        // A field that is no number counts as module 0, so both its analog and channel rows are
        // titled.
        const int module = ok ? id : 0;
        if (module < 0 || module >= int(AnalogModuleNames.size()) || g >= analog.RowCount())
            continue;
        const QLatin1String name(AnalogModuleNames.at(size_t(module)));
        analog.SetCell(0, g, QStringLiteral("Chn%1/%2").arg(g).arg(name));
        if (module == 0 && g < channels.RowCount())
            channels.SetCell(0, g, QStringLiteral("Chn%1/V").arg(g));
    }
}

void ApplyLonTitles(ParaTable &lon, const ParaTable &channels)
{
    for (int g = 1; g < lon.RowCount() && g < channels.RowCount(); ++g)
        lon.SetCell(0, g, QStringLiteral("%1/%2").arg(g, 2, 10, QLatin1Char('0')).arg(channels.GetCell(1, g)));
}

QString ChannelFileText(const QString &title, const ParaTable &channels, const ParaTable &analog,
                        const ParaTable &lon, int padAnalogTo)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = StripControlChars(title, false) + crlf;
    // The three grids in file order: 13 channel lines, 7 analog lines and 8 LON lines follow the
    // title.
    const struct { const ParaTable &grid; KanalGrid kind; int pad; } parts[] = {
        {channels, KanalGrid::Channels, 0}, {analog, KanalGrid::Analog, padAnalogTo}, {lon, KanalGrid::Lon, 0}};
    for (const auto &part : parts) {
        const int first = FirstStepOf(part.kind);
        for (int step = first; step <= LastStepOf(part.kind); ++step) {
            const QString name = KeywordName(QString::fromLatin1(ChannelKeywordTable.at(size_t(step))));
            text += ColumnLine(part.grid, step - first + 1, name, part.pad) + crlf;
        }
    }
    return text;
}

ChannelFileLoad LoadChannelFileLines(const QStringList &lines, const QString &caption, int modelIndex,
                                     ParaTable &channels, ParaTable &analog, ParaTable &lon)
{
    ChannelFileLoad load;
    // An empty list gives Empty with total 0 and leaves the grids untouched.
    if (lines.isEmpty())
        return load;
    // The total includes the title line.
    load.total = int(lines.size());
    const QString title = lines.at(0).toUpper();
    if (!title.contains(caption.toUpper())) {
        load.result = ChannelFileLoad::Result::NotChannelFile;
        return load;
    }
    const QString model = QString::fromLatin1(ModelNames.at(size_t(std::clamp(modelIndex, 0, ModelCount - 1))));
    if (modelIndex != 0 && !title.contains(model.toUpper())) {
        load.result = ChannelFileLoad::Result::OtherModel;
        return load;
    }
    // Split once: a file may hold millions of lines.
    const QStringList channelNames = ParaTable::ColumnNames(BuildHeader(KanalStep::FirstChannel, KanalStep::Format));
    const QStringList analogNames = ParaTable::ColumnNames(BuildHeader(KanalStep::FirstAnalog, KanalStep::LastAnalog));
    const QStringList lonNames = ParaTable::ColumnNames(BuildHeader(KanalStep::LName, KanalStep::LastLon));
    // Each line is offered to the channel, then the analog, then the LON grid, and the first grid
    // that takes it ends the search.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Column 0 holds the row titles: a line named "Channel" is no column of values.
        if (line.section(Tab, 0, 0).trimmed().compare(QLatin1String("Channel"), Qt::CaseInsensitive) == 0
            || !(channels.SetColumnByName(line, channelNames) || analog.SetColumnByName(line, analogNames)
                 || lon.SetColumnByName(line, lonNames)))
            ++load.notTaken;
    }
    load.result = ChannelFileLoad::Result::Loaded;
    return load;
}
