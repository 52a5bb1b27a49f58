/*
 * Implements the shared record lists and text helpers. The sorted collections insert by a linear
 * scan for the first stored record that compares greater, so a new record lands after its equals.
 * TOptiCollection first scans for an equal entry and drops the new one. The text helpers cut,
 * split and convert programme and station text, including times as fractions of a day and byte
 * range lists such as "1..3+7". PrintLines wraps each line with WrapToWidth and starts a new page,
 * with a numbered header, whenever the text runs past the bottom margin.
 */
#include "OXAunit.h"

#include "CodePage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

void ShowMemoryError()
{
    QMessageBox::critical(nullptr, QString(), QStringLiteral("Memory-Error"));
}

int RoundHalfEven(double value)
{
    // 2.5 gives 2 and 3.5 gives 4; a program that changes the floating-point rounding mode changes
    // this result too.
    return int(std::nearbyint(value));   // the default rounding mode sends halves to even
}

void TOXQCollection::Add(ProgrammeToken token)
{
    // Cut before storing, so a stored token never holds more than 20 characters.
    token.Text.truncate(ProgrammeToken::MaxText);
    RecordList::Add(token);
}

// Three-way comparison giving -1, 0 or 1; the first field that differs, in the order station,
// factor, channel, decides.
int TKanalCollection::CompareSources(const VirtualSourceRecord &a, const VirtualSourceRecord &b)
{
    if (a.Station != b.Station)
        return a.Station < b.Station ? -1 : 1;
    if (a.Factor != b.Factor)
        return a.Factor < b.Factor ? -1 : 1;
    if (a.Channel != b.Channel)
        return a.Channel < b.Channel ? -1 : 1;
    return 0;
}

void TKanalCollection::InsertSource(const VirtualSourceRecord &record)
{
    int i = 0;
    // Using <= 0 walks past equal records, so records with the same key keep the order in which
    // they were added.
    while (i < Count() && CompareSources(at(i), record) <= 0)
        ++i;
    Insert(record, i);
}

int TOptiCollection::CompareEntries(const TimeEntryRecord &a, const TimeEntryRecord &b)
{
    if (a.Time != b.Time)
        return a.Time < b.Time ? -1 : 1;
    if (a.DayClass != b.DayClass)
        return a.DayClass < b.DayClass ? -1 : 1;
    // Case-sensitive, so "a" and "A" are different entries and both are stored.
    const int c = a.Text.compare(b.Text, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TOptiCollection::FindEntry(const TimeEntryRecord &entry, int &index) const
{
    // Linear; when nothing matches, index ends at Count.
    for (index = 0; index < Count(); ++index)
        if (CompareEntries(at(index), entry) == 0)
            return true;
    return false;
}

void TOptiCollection::InsertEntry(TimeEntryRecord entry)
{
    // Truncated first so the duplicate check compares what would be stored: two texts equal in
    // their first 30 characters count as one entry.
    entry.Text.truncate(TimeEntryRecord::MaxText);
    int i = 0;
    if (FindEntry(entry, i))
        return;
    // FindEntry left i at Count, so the insertion scan starts again from the front.
    i = 0;
    while (i < Count() && CompareEntries(at(i), entry) <= 0)
        ++i;
    Insert(entry, i);
}

int TSpeziStringList::FirstThat(const QString &text) const
{
    // A case-sensitive substring match; an empty text matches the first line.
    for (int i = 0; i < size(); ++i)
        if (at(i).contains(text))
            return i;
    return -1;
}

// The text before position p, removed together with the separator after it; all of it when p < 0.
static QString CutAt(QString &text, qsizetype p, qsizetype separatorLength)
{
    // With no separator the whole text is returned and text is left empty, so a loop that cuts
    // fields until text is empty ends.
    if (p < 0)
        return std::exchange(text, QString());
    QString part = text.left(p);
    // Example: text "ab;cd", p 2 and length 1 return "ab" and leave "cd".
    text.remove(0, p + separatorLength);
    return part;
}

QString CutField(QString &text, QChar sep)
{
    return CutAt(text, text.indexOf(sep), 1);
}

QString CutLine(QString &text)
{
    // Only CR LF ends a line; a bare LF stays inside it.
    return CutAt(text, text.indexOf(QStringLiteral("\r\n")), 2);
}

QString BeforeChar(const QString &text, QChar ch)
{
    const qsizetype p = text.indexOf(ch);
    return p < 0 ? text : text.left(p);
}

QString AfterChar(const QString &text, QChar ch)
{
    const qsizetype p = text.indexOf(ch);
    // Without ch the whole text is returned, unlike AfterCharOrEmpty below.
    return p < 0 ? text : text.mid(p + 1);
}

QString AfterCharOrEmpty(const QString &text, QChar ch)
{
    const qsizetype p = text.indexOf(ch);
    return p < 0 ? QString() : text.mid(p + 1);
}

QString KeywordName(const QString &keyword)
{
    return BeforeChar(keyword, QLatin1Char('#'));
}

QString DropLastChar(const QString &text)
{
    // The max keeps an empty text empty instead of asking for a negative length.
    return text.left(std::max<qsizetype>(0, text.size() - 1));
}

QString FitToWidth(const QString &text, int width)
{
    // Pads with blanks or cuts, so for a width of 0 or more the result has exactly width
    // characters.
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString RepeatChar(QChar ch, int count)
{
    // A negative count gives an empty text.
    return QString(std::max(0, count), ch);
}

int CountChar(const QString &text, QChar ch)
{
    return int(text.count(ch));
}

QString ReplaceChar(const QString &text, QChar oldCh, QChar newCh)
{
    QString result = text;
    return result.replace(oldCh, newCh);
}

QString DeleteChar(const QString &text, QChar ch)
{
    QString result = text;
    return result.remove(ch);
}

QString StripChars(const QString &text, const QString &chars)
{
    QString result;
    for (QChar c : text)
        if (!chars.contains(c))
            result += c;
    return result;
}

QString StripCharsOutsideQuotes(const QString &text, const QString &chars)
{
    QString result;
    bool inside = false;
    for (QChar c : text) {
        // The opening quote is always kept; the closing one is dropped only when chars contains a
        // quote. Example: chars blank and quote, text a "b c" d gives a"b cd.
        if (c == QLatin1Char('"')) {
            inside = !inside;
            if (inside || !chars.contains(c))
                result += c;
        } else if (inside || !chars.contains(c)) {
            result += c;
        }
    }
    return result;
}

QString UpperCaseOutsideQuotes(const QString &text)
{
    QString result;
    bool inside = false;
    for (QChar c : text) {
        // The quote state is toggled before the character is added, so the opening quote and the
        // text inside stay as they are; everything else, the closing quote included, is
        // upper-cased.
        if (c == QLatin1Char('"'))
            inside = !inside;
        result += inside ? c : c.toUpper();
    }
    return result;
}

bool IsDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool IsAllDigits(const QString &text)
{
    // An empty text counts as all digits; TextToTime rejects empty parts itself.
    return std::all_of(text.begin(), text.end(), IsDigit);
}

QString OemToAnsiText(const QString &text)
{
    return OemToUnicode(UnicodeToAnsi(text));
}

double TextToTime(const QString &text)
{
    // Blanks are removed everywhere, so " 7: 5 " reads as 7:5.
    QString t = DeleteChar(text, QLatin1Char(' '));
    if (t.isEmpty())
        return 0;
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return 0;
    const int limits[] = {24, 60, 60};
    int seconds = 0;
    // Hours, minutes and optional seconds are folded into seconds, a missing third part counting
    // as 0. "12:30" gives 12, then 750, then 45000, and 45000/86400 is about 0.521.
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        if (i < parts.size()) {
            // Each part needs one or two digits and must stay below its limit, so "24:00" and
            // "12:5x" give 0.
            if (parts.at(i).isEmpty() || parts.at(i).size() > 2 || !IsAllDigits(parts.at(i)))
                return 0;
            v = parts.at(i).toInt();
            if (v >= limits[i])
                return 0;
        }
        seconds = seconds * 60 + v;
    }
    return seconds / 86400.0;
}

float TextToSingle(const QString &text)
{
    QLocale locale;
    // A group separator makes the conversion fail, so such a text yields 0.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const float v = locale.toFloat(ToLocalDecimal(DeleteChar(text, QLatin1Char(' '))), &ok);
    return ok ? v : 0;
}

QString ToLocalDecimal(const QString &text)
{
    // Both '.' and ',' end up as the locale's decimal point: in a comma locale points become
    // commas, otherwise commas become the locale's point, so "1,5" and "1.5" read alike.
    const QString sep = QLocale().decimalPoint();
    if (sep == QLatin1String(","))
        return ReplaceChar(text, QLatin1Char('.'), QLatin1Char(','));
    QString result = text;
    return result.replace(QLatin1Char(','), sep);
}

QString CommaToPoint(const QString &text)
{
    return ReplaceChar(text, QLatin1Char(','), QLatin1Char('.'));
}

QString FactorSuffix(float factor)
{
    // A factor of exactly 1 is left out; 2.5 gives " 2.5, ".
    if (factor == 1.0f)
        return QStringLiteral(", ");
    char buf[64];
    // Fixed notation with the shortest digits that read back as the same float, always with a
    // point whatever the locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::fixed);
    return QLatin1Char(' ') + QString::fromLatin1(buf, r.ptr - buf) + QStringLiteral(", ");
}

QString StationDateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

static int RangeValue(const QString &text)
{
    bool ok = false;
    // A text that is not a number counts as 0, the value at which RangeListText stops.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    if (v < 0 || v > 255)
        throw std::out_of_range("range list value outside 0..255");
    return v;
}

int ParseRangeList(std::span<uint8_t> bytes, QString text)
{
    // Zeroed first, so entries after the last one written stay 0 and end the list for
    // RangeListText.
    std::fill(bytes.begin(), bytes.end(), 0);
    size_t next = 0;
    while (!text.isEmpty() && next < bytes.size()) {
        const QString item = CutField(text, QLatin1Char('+'));
        const qsizetype dots = item.indexOf(QStringLiteral(".."));
        if (dots < 0) {
            bytes[next++] = uint8_t(RangeValue(item));
            continue;
        }
        const int first = RangeValue(item.left(dots));
        const int last = RangeValue(item.mid(dots + 2));
        // A range whose first value is above its last writes nothing.
        for (int v = first; v <= last; ++v) {
            if (next >= bytes.size())
                throw std::out_of_range("range list longer than its array");
            bytes[next++] = uint8_t(v);
        }
    }
    // Example: "1..3+7" writes 1, 2, 3, 7, next is 4 and 3 is returned; an empty text returns -1.
    return int(next) - 1;
}

QString RangeListText(std::span<const uint8_t> bytes)
{
    QStringList items;
    size_t i = 0;
    // Stops at the first 0 byte or at the end of the array.
    while (i < bytes.size() && bytes[i] != 0) {
        const uint8_t first = bytes[i];
        size_t j = i;
        // Extends j while the next byte is one higher: 1, 2, 3, 7, 0 gives "1..3+7", and a run of
        // one byte is written alone.
        while (j + 1 < bytes.size() && bytes[j + 1] != 0 && bytes[j + 1] == bytes[j] + 1)
            ++j;
        items += j == i ? QString::number(first)
                        : QStringLiteral("%1..%2").arg(first).arg(bytes[j]);
        i = j + 1;
    }
    return items.join(QLatin1Char('+'));
}

static int LeadingNumber(const QString &text)
{
    return BeforeChar(text, QLatin1Char(':')).toInt();   // 0 when not a number
}

int FindNumberedItem(const QStringList &list, const QString &text)
{
    // A text without a leading number has 0 as wanted, so it matches the first item that also has
    // none or that starts with 0.
    const int wanted = LeadingNumber(text);
    for (int i = 0; i < list.size(); ++i)
        if (LeadingNumber(list.at(i)) == wanted)
            return i;
    return -1;
}

int IndexOfUpper(const QStringList &list, const QString &text)
{
    // Only the searched text is upper-cased, so the entries of list must already be upper case to
    // be found.
    return int(list.indexOf(text.toUpper()));
}

void FillFieldList(QStringList &list, const QString &text)
{
    list.clear();
    QString rest = text;
    // Empty fields between separators are kept, but a trailing separator adds none: "a;;b" gives
    // a, empty, b, and "a;" gives only a.
    while (!rest.isEmpty())
        list += CutField(rest, QLatin1Char(';'));
}

void FillNumberList(QStringList &list, const QString &names, int count)
{
    QStringList fields;
    FillFieldList(fields, names);
    list.clear();
    // Example: count 3 and names "x;y" give 1, 2, 3, x, y.
    for (int i = 1; i <= count; ++i)
        list += QString::number(i);
    list += fields;
}

QPrinter &DefaultPrinter()
{
    // Created on the first call and kept until the program ends, so settings made on it carry over
    // to later prints.
    static QPrinter printer;
    return printer;
}

QStringList PrintedTextLines(const QString &title, const QStringList &lines, int emptyLines)
{
    const QString margin(10, QLatin1Char(' '));
    QStringList printed;
    for (int i = 0; i < emptyLines; ++i)
        printed << QString();
    printed << margin + title;
    for (int i = 0; i < emptyLines; ++i)
        printed << QString();
    for (const QString &line : lines)
        printed << margin + line;
    return printed;
}

QStringList WrapToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString rest = text;
    // A rest of one character is never broken, even when it is wider than width.
    while (rest.size() > 1 && metrics.horizontalAdvance(rest) > width) {
        // The longest beginning that fits, at least one character.
        qsizetype fits = 1;
        // Binary search for the longest beginning no wider than width, between 1 and size-1
        // characters; middle rounds up, so setting fits = middle always moves the search on.
        for (qsizetype high = rest.size() - 1; fits < high;) {
            const qsizetype middle = (fits + high + 1) / 2;
            if (metrics.horizontalAdvance(rest.left(middle)) <= width)
                fits = middle;
            else
                high = middle - 1;
        }
        // Searching back from fits also finds a blank just after the part that fits. A blank at
        // position 0 is not used; then the line is cut at fits and nothing is dropped.
        const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), fits);
        const qsizetype cut = blank > 0 ? blank : fits;
        lines << rest.left(cut);
        // The blank at the cut is skipped, so the next line does not start with it.
        rest = rest.mid(blank > 0 ? cut + 1 : cut);
    }
    lines << rest;
    return lines;
}

void PrintLines(const QStringList &lines, const QString &title, const QFont &font, QPrinter &printer,
                const QString &pageWord)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, including the early return after a
    // failed begin.
    struct CursorRestore { ~CursorRestore() { QApplication::restoreOverrideCursor(); } } restore;

    QPainter painter;
    if (!painter.begin(&printer))
        return;
    QFont printFont(font.family());
    printFont.setPointSizeF(font.pointSizeF());
    printFont.setFixedPitch(true);
    painter.setFont(printFont);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);

    const QFontMetrics metrics(painter.font(), painter.device());
    const int pageWidth = painter.device()->width();
    const int pageHeight = painter.device()->height();
    const int left = pageWidth / 10;
    const int top = pageHeight / 10;
    const int width = pageWidth - 2 * left;
    // The line distance is the font height plus ten percent: a height of 20 pixels gives 22.
    const int step = RoundHalfEven(metrics.height() * 1.1);
    int page = 1;
    int y = 0;
    auto textOut = [&](const QString &text) { painter.drawText(left, y + metrics.ascent(), text); };

    auto header = [&] {
        y = top;
        if (title.isEmpty()) {
            // Without a title y starts one step above top, so the first line's y += step draws it
            // at top.
            y -= step;
            return;
        }
        const QString word = pageWord.isEmpty() ? QString() : pageWord + QLatin1Char(' ');
        // Title "Report", pageWord "Page" and page 2 give "Report Page -2-", or "Report -2-"
        // without a pageWord. A long header wraps, each line a step lower.
        const QStringList head = WrapToWidth(QStringLiteral("%1 %2-%3-").arg(title, word).arg(page), metrics, width);
        for (qsizetype i = 0; i < head.size(); ++i) {
            if (i > 0)
                y += step;
            textOut(head.at(i));
        }
    };

    header();
    for (const QString &line : lines) {
        for (const QString &part : WrapToWidth(line, metrics, width)) {
            y += step;
            textOut(part);
            // Tested after drawing, so a page ends with the first line past pageHeight - top; the
            // new page's header is drawn even when no line follows.
            if (y > pageHeight - top) {
                printer.newPage();
                ++page;
                header();
            }
        }
    }
    painter.end();
}
