/*
 * Turns the archive window's choices into station command texts and reads its replies. Quantity
 * and period select a row (quantity * 4 + period) that indexes both the descriptor table and the
 * tag part of the command table. The index reply's From and To feed BlockReads or EntryReads. Each
 * record line then passes RecordFilter::Judge, and only a following Accepted call moves
 * LastAccepted and Count.
 */
#include "WerteArchive.h"

#include "OXAunit.h"
#include "StationIdent.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace WerteArchive {

// Entries 0..8 are step commands, with StepIndex 8 holding two %s for start and end. Entries
// 12..14 are time references, 15..30 tags at 15 + row, and 31..34 unit queries at 31 + quantity.
// Example: qP with pMonth is row 6, entry 21, "pMon~".
const std::array<const char *, 35> ArchiveCommandTable = {
    "whoami", "aa:dirn_,", "intervall#", "Format#", "index *,eint~/## 1 .", "eeinh## **", "peinh## **",
    "Kanal## **", "index~// %s,!,index~// %s,!", "", "", "",
    "///", "/", "//",
    "eint~", "etag~", "emon~", "ejahr~",
    "pint~", "ptag~", "pMon~", "pjahr~",
    "emax~", "emTag~", "emMon~", "emJahr~",
    "pmax~", "pmTag~", "pmMon~", "pmJahr~",
    "eeinh##", "peinh##", "eeinh##", "peinh##"};

const std::array<ArchiveDescriptor, 16> &ArchiveDescriptorTable()
{
    // Same row order as the command tags, built once on first call. Only the two interval rows are
    // read in blocks; the others carry a fixed index range From..0.
    static const std::array<ArchiveDescriptor, 16> table = {{
        {790, "eint", {}, dfDMHN, true, false, 0, 0},
        {791, "etag", {}, dfDMY, false, true, 10, 0},
        {792, "emon", {}, dfDMY, false, true, 12, 0},
        {793, "ejahr", {}, dfDMY, false, true, 2, 0},
        {794, "pint", {}, dfDMHNS, true, false, 0, 0},
        {795, "ptag", {}, dfDMY, false, true, 10, 0},
        {796, "pmon", {}, dfDMY, false, true, 12, 0},
        {797, "pjahr", {}, dfDMY, false, true, 2, 0},
        {798, "emax", {}, dfDMHNS, false, true, 10, 0},
        {799, "EmTag", {}, dfDMHNS, false, true, 10, 0},
        {800, "EmMon", {}, dfDMHNS, false, true, 12, 0},
        {801, "EmJahr", {}, dfDMHNS, false, true, 2, 0},
        {802, "Pmax", {}, dfDMHNS, false, true, 10, 0},
        {803, "PmTag", {}, dfDMHNS, false, true, 10, 0},
        {804, "PmMon", {}, dfDMHNS, false, true, 12, 0},
        {805, "PmJahr", {}, dfDMHNS, false, true, 2, 0},
    }};
    return table;
}

namespace {
int Row(int quantity, int period)
{
    // Out-of-range values fall back to 0, so Row(5, 2) is 2 rather than an index past the table.
    const auto inRange = [](int v) { return v >= 0 && v <= 3 ? v : 0; };
    return inRange(quantity) * 4 + inRange(period);
}

QString DateTimeText(TDateTime t)
{
    return StationDateTimeText(DecodeDateTime(t));
}

int NumberOr0(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

ArchiveDescriptor DescriptorOf(int quantity, int period)
{
    return ArchiveDescriptorTable().at(size_t(Row(quantity, period)));
}

QString CommandTag(int quantity, int period)
{
    return QString::fromLatin1(ArchiveCommandTable.at(size_t(15 + Row(quantity, period))));
}

QString UnitQuery(int quantity)
{
    // Row(quantity, 0) / 4 is the quantity held in 0..3, so qEMax (2) picks entry 33, "eeinh##".
    return QString::fromLatin1(ArchiveCommandTable.at(size_t(31 + Row(quantity, 0) / 4)));
}

QString TimeReference(bool intervalStart)
{
    return QString::fromLatin1(ArchiveCommandTable.at(intervalStart ? 12 : 13));
}

QString IndexQueryText(TDateTime start, TDateTime end)
{
    QString text = QString::fromLatin1(ArchiveCommandTable.at(StepIndex));
    // Each pass replaces the first remaining "%s", so start fills the first slot and end the
    // second.
    for (const TDateTime t : {start, end})
        text.replace(text.indexOf(QStringLiteral("%s")), 2, DateTimeText(t));
    return text;
}

IndexReply ParseIndexReply(const QStringList &lines)
{
    return {NumberOr0(lines.value(0)), NumberOr0(lines.value(1))};
}

ArchiveReads BlockReads(const QString &tag, const QString &reference, const QString &list, int from, int to)
{
    ArchiveReads reads;
    // Gives an empty plan when the range is not descending, the same test as IndexReply::Valid.
    if (to >= from)
        return reads;
    int c = from - to;
    // The block size is a 25th of the range, kept within 25..48. Example: from 1000, to 100 gives
    // c 900 and d 36, so the first command reads 36 entries at index 1000. c then becomes 865, so
    // the next block starts at 965, the first block's last entry.
    int d = std::clamp(c / 25, 25, 48);
    reads.Memo += QStringLiteral("von:%1 bis:%2 Rest:%3/%4").arg(from).arg(to).arg(c).arg(d);
    for (;;) {
        const bool last = c - d <= 0;
        if (last)
            d = c;
        const QString command = QStringLiteral("%1~%2## %3 %4 %5").arg(tag, reference, list).arg(to + c).arg(d);
        reads.Commands += command;
        c = c - d + 1;
        reads.Memo += QStringLiteral("%1 -> Rest:%2/%3").arg(command).arg(c).arg(d);
        if (last)
            break;
    }
    return reads;
}

ArchiveReads EntryReads(const QString &tag, const QString &reference, const QString &list, int from, int to)
{
    ArchiveReads reads;
    // Produces from - to + 1 reads when from >= to, with n counting down to 0.
    for (int n = from - to; n >= 0; --n)
        reads.Commands += QStringLiteral("%1~%2## %3 %4").arg(tag, reference, list).arg(n);
    return reads;
}

namespace {
// The lower channel of the widening: going backwards through the items, the first number
// right after a '+' that is at least 10 and has at most 14 characters in front of that '+'.
int WideningStart(const QString &text)
{
    const QStringList items = text.split(QLatin1Char('+'));
    // front holds the position of the '+' in front of item i, found by subtracting item lengths
    // from the end. Example: "1..3+5+7+9+11+13+15+17" (22 characters) rejects 17 (front 19) and 15
    // (front 16), then returns 13 (front 13).
    qsizetype front = text.size();
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        front -= items.at(i).size() + 1;
        // A range item yields its lower end: "13..17" gives 13.
        const int first = NumberOr0(items.at(i).section(QStringLiteral(".."), 0, 0));
        if (first >= 10 && front <= 14)
            return first;
    }
    return 1;
}
} // namespace

ChannelSelection FitChannelSelection(std::vector<uint8_t> channels, int lineCount)
{
    // Channels outside 1..min(lineCount, 64) are dropped. Sorting and de-duplication then give the
    // ascending order that binary_search, lower_bound and the range text need.
    const int lines = std::min(lineCount, ChannelCount);
    std::erase_if(channels, [lines](uint8_t c) { return c < 1 || c > lines; });
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    ChannelSelection selection;
    for (;;) {
        selection.Channels = channels;
        selection.Text = RangeListText(channels);
        if (selection.Text.size() <= ListTextLimit)
            return selection;
        selection.Corrected = true;
        const int high = channels.back();
        // Continuing the example, filling 13..17 gives "1..3+5+7+9+11+13..17", exactly 20
        // characters, which the next pass returns with Corrected set.
        const int low = WideningStart(selection.Text);
        for (int c = low; c <= high; ++c)
            if (!std::binary_search(channels.begin(), channels.end(), uint8_t(c)))
                channels.insert(std::lower_bound(channels.begin(), channels.end(), uint8_t(c)), uint8_t(c));
    }
}

double ParseTimeField(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the whole text is the hour. Example: "7:30" gives (420 + 30) / 1440 =
    // 0.3125, while "25:10" drops the hour and gives 10 / 1440.
    int hour = NumberOr0(colon < 0 ? text : text.left(colon));
    int minute = colon < 0 ? 0 : NumberOr0(text.mid(colon + 1));
    if (hour < 0 || hour >= 24)
        hour = 0;
    if (minute < 0 || minute >= 60)
        minute = 0;
    return (hour * 60 + minute) / 1440.0;
}

namespace {
TDateTime WholeHour(const QDateTime &t)
{
    return EncodeDateTime(t.date(), QTime(t.time().hour(), 0));
}
} // namespace

TDateTime EndForStart(TDateTime start, TDateTime end)
{
    if (end - start <= MaxSpanDays)
        return end;
    // The new end is start + 31.25 days rounded down to a whole hour, so the span stays within the
    // limit. Example: a start at 10:20 gives an end 31 days later at 16:00.
    return WholeHour(DecodeDateTime(start + MaxSpanDays));
}

TDateTime StartForEnd(TDateTime start, TDateTime end)
{
    if (end - start <= MaxSpanDays)
        return start;
    // The new start is end - 31.25 days moved up to the next hour, even when already whole.
    // Example: an end at 12:00 gives 06:00, then 07:00; a time at 23:xx rolls to midnight of the
    // next day.
    const QDateTime t = DecodeDateTime(end - MaxSpanDays);
    if (t.time().hour() >= 23)
        return EncodeDateTime(t.date().addDays(1), QTime(0, 0));
    return EncodeDateTime(t.date(), QTime(t.time().hour() + 1, 0));
}

void ReadFormatLine(const QString &line, bool firstLine, std::array<bool, ChannelCount + 1> &flags)
{
    // A first line clears all flags and later lines only add to them. Index 0 stays unused, and
    // fields that are no number or lie outside 1..64 are ignored.
    if (firstLine)
        flags.fill(false);
    // One number per line, or the channel window's ';' list.
    for (const QString &field : line.split(QLatin1Char(';'))) {
        const int n = NumberOr0(field);
        if (n >= 1 && n <= ChannelCount)
            flags.at(size_t(n)) = true;
    }
}

QStringList ChannelListLines(const QString &line, const std::array<bool, ChannelCount + 1> &flags)
{
    QStringList lines;
    const QStringList names = line.split(QLatin1Char(';'));
    // A flagged channel is marked F and others K, with the number right-aligned in two places,
    // e.g. "F 3 = name".
    for (int i = 0; i < names.size() && i < ChannelCount; ++i)
        lines += QStringLiteral("%1%2 = %3")
                     .arg(flags.at(size_t(i + 1)) ? QLatin1Char('F') : QLatin1Char('K'))
                     .arg(i + 1, 2)
                     .arg(names.at(i));
    return lines;
}

QString NameOfListLine(const QString &listLine)
{
    // The prefix "F 3 = " is six characters, so the name starts at 6; only its first 8 characters
    // come back.
    return listLine.mid(6, 8);
}

std::optional<TDateTime> RecordTime(QString &line)
{
    if (line.size() < 17)
        return std::nullopt;
    line[8] = QLatin1Char(' ');
    return ParseStationDateTime(QStringView(line).left(17));
}

RecordFilter::Verdict RecordFilter::Judge(QString &line, TDateTime &t) const
{
    const std::optional<TDateTime> time = RecordTime(line);
    if (!time)
        return Verdict::Unreadable;
    t = *time;
    // Maxima records are never Double or Late. Otherwise a time must be later than the last
    // accepted one, except in block mode once LineDone has cleared BlockHeadPending.
    if (!(Maxima || t > LastAccepted || (BlockMode && !BlockHeadPending)))
        return Verdict::Double;
    if (!Maxima && !PeriodMode && t > EndOfPeriod)
        return Verdict::Late;
    return Verdict::Add;
}

void RecordFilter::Accepted(TDateTime t)
{
    // Judge is const, so only this call advances LastAccepted for the next Double check.
    LastAccepted = t;
    ++Count;
}

QString TotalsEntry(uint8_t station, const std::vector<uint8_t> &channels)
{
    return StationToText(station) + RangeListText(channels);
}

std::optional<QString> TotalsListLine(const QString &line)
{
    const QString text = line.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return std::nullopt;
    const QString address = text.left(blank);
    const QString list = text.mid(blank + 1).trimmed();
    static const QRegularExpression stationAddress(QStringLiteral("^[A-Za-z][1-9]?:$"));
    static const QRegularExpression rangeList(QStringLiteral("^\\d{1,2}(\\.\\.\\d{1,2})?(\\+\\d{1,2}(\\.\\.\\d{1,2})?)*$"));
    const uint8_t station = TextToStation(address.toUpper());
    // The address pattern is matched before upper-casing, so a lower-case letter passes. The list
    // pattern admits only digits, ".." and '+'.
    if (!stationAddress.match(address).hasMatch() || station == 0 || !rangeList.match(list).hasMatch())
        return std::nullopt;
    std::array<uint8_t, ChannelCount> channels{};
    try {
        // A negative result or std::out_of_range from ParseRangeList rejects the line, as does any
        // channel above 64.
        if (ParseRangeList(channels, list) < 0)
            return std::nullopt;
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
    for (const uint8_t c : channels)
        if (c > ChannelCount)
            return std::nullopt;
    return StationToText(station) + list;
}

std::vector<TotalsCommand> TotalsCommands(const QString &entry, int quantity, int period, bool intervalStart,
                                          TDateTime start, TDateTime end)
{
    std::vector<TotalsCommand> commands;
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    const QString addr = entry.left(blank);
    const QString list = entry.mid(blank + 1);
    const QString sel = TimeReference(intervalStart);
    const QString tag = CommandTag(quantity, period);
    const QString unit = UnitQuery(quantity);
    if (quantity == qE || quantity == qP) {
        commands.push_back({StepTotalsHead, QStringLiteral("%1 kanal&&## %2").arg(addr, list)});
        commands.push_back({StepTotalsHead, QStringLiteral("%1 %2 %3").arg(addr, unit, list)});
        // Slices by count, so that no sum of quarter days drifts past the end.
        const double slack = 0.5 / 86400.0;
        for (int k = 0;; ++k) {
            // Example: start 0, end 0.6 gives slices 0..0.25, 0.25..0.5 and 0.5..0.6; at k = 3 the
            // start 0.75 lies past end + slack.
            const TDateTime t = start + k * SliceDays;
            if (t > end + slack)
                break;
            const TDateTime t2 = std::min(t + SliceDays, end);
            commands.push_back({StepTotalsData,
                                QStringLiteral("%1 index~%2 %3,du,index~%2 %4,-,du,0,>,if,sw,%5%2## %6 . .")
                                    .arg(addr, sel, DateTimeText(t), DateTimeText(t2), tag, list)});
        }
        return commands;
    }
    std::array<uint8_t, ChannelCount> channels{};
    try {
        // For maxima each channel gets its own head and data command. The parsed array ends at its
        // first 0, and a list that ParseRangeList cannot take yields no commands.
        ParseRangeList(channels, list);
    } catch (const std::out_of_range &) {
        return {};
    }
    for (const uint8_t d : channels) {
        if (d == 0)
            break;
        commands.push_back({StepTotalsHead, QStringLiteral("%1 kanal&&## %2, %3 %2").arg(addr).arg(d).arg(unit)});
        commands.push_back({StepTotalsData, QStringLiteral("%1 %2%3# %4 *").arg(addr, tag, sel).arg(d)});
    }
    return commands;
}

std::optional<QString> TotalsFileLine(int step, const QString &line, QChar decimalPoint)
{
    if (step == StepTotalsHead)
        return QLatin1Char('\t') + QString(line).replace(QLatin1Char(';'), QLatin1Char('\t'));
    if (line.size() < 19)
        return std::nullopt;
    // The 17-character stamp gets its 9th character made a blank. The values follow the separator
    // at position 17, and '.' becomes decimalPoint only there, so the date keeps its dots.
    QString stamp = line.left(17);
    stamp[8] = QLatin1Char(' ');
    return stamp + QLatin1Char('\t')
        + line.mid(18).replace(QLatin1Char(';'), QLatin1Char('\t')).replace(QLatin1Char('.'), decimalPoint);
}

namespace {
std::optional<QList<int>> Numbers(const QString &text, int count)
{
    const QStringList fields = text.split(QLatin1Char(';'));
    if (fields.size() < count)
        return std::nullopt;
    QList<int> numbers;
    // Only the first count fields must be integers; further fields are ignored.
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        numbers += fields.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

std::optional<double> TimeOfDay(const QString &text)
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return t.msecsSinceStartOfDay() / 86400000.0;
}

QString TimeOfDayText(double fraction)
{
    // The fraction is rounded to whole milliseconds and held within the day, so 1.0 shows as
    // 23:59:59 instead of wrapping.
    return QTime::fromMSecsSinceStartOfDay(std::clamp(int(std::llround(fraction * 86400000.0)), 0, 86399999))
        .toString(QStringLiteral("hh:mm:ss"));
}
} // namespace

std::optional<std::array<int, 3>> ParseMaske(const QString &text)
{
    const auto n = Numbers(text, 3);
    // Three integers: the first two in 0..3, the third 0 or 1.
    if (!n || n->at(0) < 0 || n->at(0) > 3 || n->at(1) < 0 || n->at(1) > 3 || n->at(2) < 0 || n->at(2) > 1)
        return std::nullopt;
    return std::array<int, 3>{n->at(0), n->at(1), n->at(2)};
}

std::optional<DatKey> ParseDat(const QString &text)
{
    const QStringList f = text.split(QLatin1Char(';'));
    if (f.size() < 4)
        return std::nullopt;
    bool okStart = false, okEnd = false;
    const int startDays = f.at(0).trimmed().toInt(&okStart);
    const int endDays = f.at(2).trimmed().toInt(&okEnd);
    // Only the day counts can reject the key; a malformed time in field 1 or 3 falls back to 0.
    if (!okStart || !okEnd || startDays < 0 || startDays > 65535 || endDays < 0 || endDays > 65535)
        return std::nullopt;
    return DatKey{startDays, endDays, TimeOfDay(f.at(1)).value_or(0), TimeOfDay(f.at(3)).value_or(0)};
}

QString DatText(const DatKey &dat)
{
    // The inverse of ParseDat, e.g. "5;07:30:00;0;00:00:00".
    return QStringLiteral("%1;%2;%3;%4")
        .arg(dat.StartDays)
        .arg(TimeOfDayText(dat.StartTime))
        .arg(dat.EndDays)
        .arg(TimeOfDayText(dat.EndTime));
}

} // namespace WerteArchive
