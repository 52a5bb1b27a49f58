#include "OptiFormData.h"

#include "OXAunit.h"
#include "OptiProgramme.h"
#include "ParaTable.h"
#include "StationCommands.h"

#include <cmath>
#include <limits>

const QStringList OptiExampleLines = {
    QStringLiteral("D:;1;120;IN-5;IN-6;1;0;1;0"),
    QStringLiteral("0;1;1;1;EIN;a2;AUS;a2"),
    QStringLiteral(";Relais 1;Relais 2;Relais 3;Relais 4"),
    QStringLiteral("Relaisname:;Presse;Motor;Trafo1;Heizung"),
    QStringLiteral("Abschaltleistung:;K2;K3;0;0"),
    QStringLiteral("Zuschaltleistung:;0;0;0;0"),
    QStringLiteral("Vorlaufzeit:;30;35;0;0"),
    QStringLiteral("mini.Abschaltdauer:;0;0;0;0"),
    QStringLiteral("Leer;Gültigkeit;Tarifwechsel;Pmax;Bed.1;Bed.2"),
    QStringLiteral("1.;2;06:00;7000;0;0"),
    QStringLiteral("2.;0;06:00;7000;1;0"),
    QStringLiteral("3.;0;06:00;7000;0;1"),
    QStringLiteral("4.;2;07:30;4500;1;0"),
    QStringLiteral("5.;0;07:30;2500;0;1"),
    QStringLiteral("6.;0;12:00;4500;0;0"),
    QStringLiteral("7.;0;18:00;2500;0;0"),
};

// Red goes in the low byte and blue in bits 16 to 23, and the top byte is always 0. For example,
// QColor(0x12, 0x34, 0x56) gives 0x563412.
uint32_t ColorToBgr(const QColor &colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

QColor BgrToColor(uint32_t bgr)
{
    // The inverse of ColorToBgr; bits 24 to 31 are ignored.
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

// A leading '$' or "0x" (any case) selects hex, otherwise decimal, after trimming. For example,
// "$00808080" gives 8421504, while "$" alone or "abc" gives def.
int64_t SettingToInt(const QString &text, int64_t def)
{
    const QString t = text.trimmed();
    bool ok = false;
    int64_t value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    return ok ? value : def;
}

QString PageSetting(int pageIndex, bool online)
{
    // pageIndex is 0-based. For example, index 2 with the online display running gives "-3".
    const int page = pageIndex + 1;
    return QString::number(online ? -page : page);
}

int RestoredPage(const QString &text, int pages)
{
    const int64_t page = SettingToInt(text, 1);
    // 0 and any value whose magnitude exceeds pages fall back to 1, and negative values survive as
    // the online marker. With 3 pages, "-2" stays -2, while "4" and an unreadable text give 1.
    return page == 0 || page > pages || page < -pages ? 1 : int(page);
}

namespace {

double SettingToDouble(const QString &text, double def)
{
    bool ok = false;
    // A comma is taken as the decimal point, so "7,5" reads as 7.5.
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // NaN and infinities are rejected like unreadable text.
    return ok && std::isfinite(value) ? value : def;
}

QColor SettingToColor(const QString &text, uint32_t def)
{
    // A value that is negative or wider than 32 bits falls back to def.
    const int64_t value = SettingToInt(text, def);
    return BgrToColor(value >= 0 && value <= 0xFFFFFFFF ? uint32_t(value) : def);
}

} // namespace

QString TriangleSettingText(const TriangleSetting &setting)
{
    // Colours are written as '$' and eight hex digits, the two numbers with three decimals, which
    // is the form ParseTriangleSetting reads.
    return QString::asprintf("$%.8X;$%.8X;%.3f;%.3f", ColorToBgr(setting.background), ColorToBgr(setting.line),
                             setting.yMax, setting.bestellt);
}

TriangleSetting ParseTriangleSetting(const QString &text)
{
    // Each missing or unreadable field takes the default passed here.
    const QStringList fields = text.split(QLatin1Char(';'));
    TriangleSetting setting;
    setting.background = SettingToColor(fields.value(0), 0x808080);
    setting.line = SettingToColor(fields.value(1), 0xFFFFFF);
    setting.yMax = SettingToDouble(fields.value(2), 15);
    setting.bestellt = SettingToDouble(fields.value(3), 7.5);
    return setting;
}

std::optional<int> IntervalOf(const QString &line)
{
    // For example, "900" gives 900, while "60", or anything unreadable (read as 0), gives nullopt
    // because it is below MinInterval.
    const int64_t seconds = SettingToInt(line, 0);
    if (seconds < MinInterval || seconds > MaxInterval)
        return std::nullopt;
    return int(seconds);
}

QString OnlineCommand(int channel)
{
    return QString::asprintf("a0,sync/,a2,a19,!,!,!,!,eint## %d,rel## **", channel);
}

std::optional<OnlineSample> ParseOnlineReply(const QStringList &lines, double periodFactor)
{
    // Writing !(periodFactor > 0) also rejects NaN, which a plain <= 0 test would let through.
    if (lines.size() < 5 || !(periodFactor > 0) || !std::isfinite(periodFactor))
        return std::nullopt;
    // A single message or no-access line discards the whole reply.
    for (const QString &line : lines)
        if (ReplyClassifier::IsMessage(line) || ReplyClassifier::IsNoAccess(line))
            return std::nullopt;
    // Each field is its line with every ';' removed.
    const auto field = [&lines](int index) { return QString(lines.at(index)).remove(QLatin1Char(';')); };
    OnlineSample sample;
    sample.ordered = TextToSingle(field(0)) / periodFactor;
    const int64_t second = SettingToInt(field(2), 0);
    // Clamped so an out-of-range number cannot overflow the int; a negative second becomes 0.
    sample.second = int(std::clamp<int64_t>(second, 0, std::numeric_limits<int>::max()));
    sample.momentary = TextToSingle(field(3));
    sample.energy = TextToSingle(field(4));
    for (int line = 5; line < std::min(int(lines.size()), 13); ++line)
        sample.relays = field(line);
    return sample;
}

OnlineScale ScaleFor(double ordered, double yMax)
{
    if (ordered > 1) {
        // step is the power of ten at or below ordered. For ordered 2500 and yMax 15, step is 1000
        // and yMax becomes (2 + 1) * 1000 = 3000. For ordered 7.5 and yMax 15, yMax stays 15.
        const double step = std::pow(10.0, std::floor(std::log10(ordered)));
        return {yMax < ordered ? (std::trunc(ordered / step) + 1) * step : yMax, step};
    }
    // When ordered is at most 1, the step is 0.1 and yMax is raised to 1.2 only if it lies below
    // ordered.
    return {yMax < ordered ? 1.2 : yMax, 0.1};
}

double TrendPower(const OnlineSample &sample, int interval, double periodFactor)
{
    // Guards the division by interval and by the factor.
    if (interval <= 0 || !(periodFactor > 0))
        return 0;
    // For energy 300, factor 1, momentary 100, interval 900 and second 300, the result is 300 +
    // 100 * 600 / 900, about 366.7.
    return sample.energy / periodFactor + sample.momentary * (interval - sample.second) / interval;
}

void ReadOptiSettings(OptiSettings &s, const QStringList &lines, QChar sep)
{
    // Reset to the header and one row, so the file's rows are placed again from row 1.
    s.TableZeit->SetRowCount(2);
    for (int number = 0; number < lines.size(); ++number) {
        const QString &line = lines.at(number);
        const QStringList fields = line.split(sep);
        // A field beyond the end of the line leaves its setting unchanged.
        const auto has = [&fields](int index) { return index < fields.size(); };
        const auto flag = [&fields](int index) { return StrToIntDef(fields.at(index), 0) != 0; };
        if (number == 0) {
            if (has(1))
                s.EditOptKana = QString::number(StrToIntDef(fields.at(1), 1));
            if (has(2))
                s.EditSperr = fields.at(2);
            if (has(3))
                s.CheckGlatt = flag(3);
            if (has(4))
                s.EditGlatt = fields.at(4);
            if (has(5))
                s.ZahlCheck = flag(5);
            if (has(6))
                s.EditAnderer = fields.at(6);
            if (has(7))
                s.CheckRota = flag(7);
            if (has(8))
                s.GroupZuschalt = StrToIntDef(fields.at(8), 2);
        } else if (number == 1) {
            if (has(0))
                s.GroupMeld = StrToIntDef(fields.at(0), 0);
            if (has(1))
                s.CheckZeit = flag(1);
            if (has(2))
                s.CheckRelay = flag(2);
            if (has(3))
                s.CheckPMom = flag(3);
            // Cut to 10 characters, the same limit the message edits set.
            QString *const edits[] = {&s.Edit1, &s.Edit2, &s.Edit3, &s.Edit4};
            for (int i = 0; i < 4; ++i)
                if (has(4 + i))
                    *edits[i] = fields.at(4 + i).left(10);
        } else if (number >= 4 && number <= 7) {
            s.TableLeist->SetRow(number - 2, line, sep);
        } else if (number >= 9) {
            LoadTimeTableLine(*s.TableZeit, line, sep);
        }
    }
}

namespace {

// A line of fields; a TAB or line break inside a field would split it.
QString SettingsLine(const QStringList &fields)
{
    // Control characters are stripped from each field before the TAB join.
    QStringList clean;
    for (const QString &field : fields)
        clean << StripControlChars(field, false);
    return clean.join(QLatin1Char('\t'));
}

QString TableLine(const ParaTable &table, int row)
{
    QStringList cells;
    // Column 0, the row caption, is included in each line.
    for (int col = 0; col < table.ColCount(); ++col)
        cells << table.GetCell(col, row);
    return SettingsLine(cells);
}

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QStringList OptiSettingsLines(const OptiSettings &s, const QString &name)
{
    QStringList lines;
    // The channel is normalised, so an unreadable edit is written as 1.
    lines << SettingsLine({name, QString::number(StrToIntDef(s.EditOptKana, 1)), s.EditSperr, Flag(s.CheckGlatt),
                           s.EditGlatt, Flag(s.ZahlCheck), s.EditAnderer, Flag(s.CheckRota),
                           QString::number(s.GroupZuschalt)});
    lines << SettingsLine({QString::number(s.GroupMeld), Flag(s.CheckZeit), Flag(s.CheckRelay), Flag(s.CheckPMom),
                           s.Edit1, s.Edit2, s.Edit3, s.Edit4});
    for (int row = 0; row < s.TableLeist->RowCount(); ++row)
        lines << TableLine(*s.TableLeist, row);
    for (int row = 0; row < s.TableZeit->RowCount(); ++row)
        lines << TableLine(*s.TableZeit, row);
    return lines;
}

void LoadTimeTableLine(ParaTable &zeit, QString line, QChar sep)
{
    // The row number is the leading text up to '.'. For example, "4.;2;07:30;4500;1;0" gives 4.
    const int64_t number = SettingToInt(BeforeChar(line, QLatin1Char('.')), 0);
    // Numbers of zero or less, unreadable numbers, and any line once the table holds
    // OptiMaxTimeRows rows are dropped.
    if (number <= 0 || zeit.RowCount() >= OptiMaxTimeRows)
        return;
    // A number within the existing rows overwrites that row.
    int row = int(std::min<int64_t>(number, zeit.RowCount() - 1));
    // A larger number appends one row. For example, with 2 rows, "7." goes into new row 2.
    if (number > zeit.RowCount() - 1) {
        zeit.SetRowCount(zeit.RowCount() + 1);
        row = zeit.RowCount() - 1;
    }
    // A trailing TAB (an empty last field) is padded with a space. After SetRow, such a line, or
    // one that already ended in a space, has its column 4 cleared.
    if (line.endsWith(QLatin1Char('\t')))
        line += QLatin1Char(' ');
    zeit.SetRow(row, line, sep);
    // The first cell is renumbered by position, so "7." stored in row 2 shows "2.".
    zeit.SetCell(0, row, QString::number(row) + QLatin1Char('.'));
    if (line.endsWith(QLatin1Char(' ')))
        zeit.SetCell(4, row, QString());
}
