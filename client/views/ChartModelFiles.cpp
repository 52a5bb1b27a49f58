// Chart text files, auto-save files and clipboard text.
#include "ChartModel.h"

#include "ClientTexts.h"
#include "CodePage.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace {

// 3000 lines of 70 values with their time fit many times over.
constexpr qint64 MaxChartFileBytes = 32 * 1024 * 1024;
// Line end of every written line; reading accepts it or a bare LF.
const QString CrLf = QStringLiteral("\r\n");

[[noreturn]] void FileError(const QString &what, const QString &fileName, const QString &reason)
{
    // The message carries the action that failed, the file name and the QFile reason, so a caller
    // catching std::exception can show it whole.
    throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, fileName, reason).toStdString());
}

// "%*.*f" with width decimals + 6, blank-padded on the left.
void AppendValue(QString &line, float value, int decimals)
{
    line += QLatin1Char('\t');
    // Width decimals + 6 right-aligns the values into columns; with 3 decimals each field takes at
    // least 9 characters after its tab.
    line += FormatFixed(value, decimals).rightJustified(decimals + 6, QLatin1Char(' '));
}

QStringList SplitCrLfLines(const QString &text)
{
    // A '\r' inside a line stays; only one at the end of a piece is removed.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();     // the end of the last line
    return lines;
}

QString Message(int id, const QStringList &args)
{
    return FormatText(CaptionText(id), args);
}

} // namespace

QString SafeFileBaseName(const QString &caption)
{
    QString name;
    // Each character is tested on its own, so "Tank 1: A/B" becomes "Tank 1 AB".
    for (QChar c : caption)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("MESSWERTE") : name;
}

QString ChartFileInProgramFolder(const QString &caption, const QString &extension)
{
    // The caption goes through SafeFileBaseName, so the name part adds no folder to the data
    // folder.
    return ProgramFolder::dataFolder() + SafeFileBaseName(caption) + extension;
}

QString LegendNumber(float value)
{
    // A value the field cannot hold, such as 1e6 giving "1000000.00", shows the eight-wide dash
    // instead.
    const QString text = QString::asprintf("%8.2f", double(value));
    if (text.size() > 8 || !std::isfinite(value))
        return QStringLiteral("       \u2013");
    return FormatFixed(value, 2).rightJustified(8, QLatin1Char(' '));
}

// --- text lines ---

QString ChartModel::HeaderLine() const
{
    QString line = QStringLiteral("Time");
    // Curves are tested by their Shown flag and relays by bit r of m_relay, the same tests
    // SampleLine makes, so the columns line up.
    for (int i = 0; i < m_maxKurven; ++i) {
        const TKurvenRec &curve = m_curves.at(size_t(i));
        if (curve.Shown)
            line += QLatin1Char('\t') + curve.Name + QLatin1Char('/') + curve.Unit;
    }
    if (RelayBand())
        for (int r = 0; r < m_relAnz; ++r)
            if (m_relay & (1u << r))
                line += QLatin1Char('\t') + RelayName(r);
    return line;
}

QString ChartModel::SampleLine(int position) const
{
    // Values sit in rows of m_maxKurven per slot, so curve i of slot s is at s * m_maxKurven + i;
    // with 4 curves, slot 3, curve 1 is index 13.
    const size_t slot = size_t(Slot(m_start + position + 1));
    const TDateTime t = m_times.at(slot);
    // A time of 0 writes "0", which LoadFromFile skips when reading.
    QString line = t == 0 ? QStringLiteral("0") : ChartTimeText(t);
    for (int i = 0; i < m_maxKurven; ++i)
        if (m_curves.at(size_t(i)).Shown)
            AppendValue(line, m_values.at(slot * size_t(m_maxKurven) + size_t(i)), m_nachKomma);
    if (RelayBand())
        for (int r = 0; r < m_relAnz; ++r)
            if (m_relay & (1u << r))
                line += (m_relayMasks.at(slot) & (1u << r)) ? QStringLiteral("\t1") : QStringLiteral("\t0");
    return line;
}

QString KurvenRecToText(const ChartModel &chart, int index)
{
    const TKurvenRec &r = chart.GetKurvenRec(index);
    // ';' would split the record when it is read back.
    QString name = r.Name;
    QString unit = r.Unit;
    name.replace(QLatin1Char(';'), QLatin1Char(','));
    unit.replace(QLatin1Char(';'), QLatin1Char(','));
    // Fields go in the order name, unit, shown as 1 or 0, low, high and reference with two
    // decimals, colour and style as integers.
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8")
        .arg(name, unit, QString::number(r.Shown ? 1 : 0), FormatFixed(r.Low, 2), FormatFixed(r.High, 2),
             FormatFixed(r.Reference, 2), QString::number(r.Colour), QString::number(r.Style));
}

// --- files ---

void ChartModel::SaveToFile(const QString &fileName) const
{
    // The title comes first and LoadFromFile skips it; ClipboardText writes the same lines without
    // it.
    QString text = m_title + CrLf + HeaderLine() + CrLf;
    for (int i = 0; i < m_visibleCount; ++i)
        text += SampleLine(i) + CrLf;
    WriteAnsiFile(fileName, text);
}

QString ChartModel::ClipboardText() const
{
    QString text = HeaderLine() + CrLf;
    for (int i = 0; i < m_visibleCount; ++i)
        text += SampleLine(i) + CrLf;
    return text;
}

QString ChartModel::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // Only a failed open throws; every content problem returns a message and leaves the chart as
    // it was.
    if (!file.open(QIODevice::ReadOnly))
        FileError(QStringLiteral("Cannot read"), fileName, file.errorString());
    if (file.size() > MaxChartFileBytes)
        return Message(KurveTextId::FileTooLarge, {fileName});
    const QStringList lines = SplitCrLfLines(AnsiToUnicode(file.read(file.size())));
    // Title, header and at least two sample lines are needed, otherwise the file is ignored
    // without a message.
    if (lines.size() < 4)
        return {};
    const QString &header = lines.at(1);
    const qsizetype firstTab = header.indexOf(QLatin1Char('\t'));
    const QStringList fields = (firstTab < 0 ? QString() : header.mid(firstTab + 1)).split(QLatin1Char('\t'));
    // More fields than MaxCurveCount refuse the file before any line is parsed.
    if (fields.size() > MaxCurveCount)
        return Message(KurveTextId::TooManyCurves, {fileName, QString::number(MaxCurveCount)});

    // Every line is checked before the chart changes; "0" marks an empty slot.
    struct Row
    {
        TDateTime time;
        QStringView values;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(lines.size()));
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The time is the trimmed part before the first tab, or the whole line when there is no
        // tab.
        const QString timeText = (tab < 0 ? line : line.left(tab)).trimmed();
        if (timeText == QLatin1String("0"))
            continue;
        const auto time = ParseChartTimeText(timeText);
        // A time that does not parse, or parses to 0, refuses the whole file; the message shows
        // the one-based file line n + 1.
        if (!time || *time == 0)
            return Message(KurveTextId::BadFileTime, {timeText.left(40), QString::number(n + 1), fileName});
        // The row keeps the parsed time, so it is not parsed twice; the values stay as views into
        // lines, which outlives the loop below.
        rows.push_back({*time, tab < 0 ? QStringView() : QStringView(line).mid(tab + 1)});
    }

    // Clear runs only after every row passed, so a refused file keeps the old samples.
    Clear();
    SetMaxKurven(int(fields.size()));
    for (int i = 0; i < int(fields.size()); ++i) {
        TKurvenRec curve = m_curves.at(size_t(i));
        const QString &field = fields.at(i);
        const qsizetype slash = field.indexOf(QLatin1Char('/'));
        curve.Shown = true;
        curve.Name = (slash < 0 ? field : field.left(slash)).left(20);
        curve.Unit = slash < 0 ? QString() : field.mid(slash + 1).left(4);
        curve.Low = 0;
        curve.High = 100;
        curve.Colour = i % int(CurvePalette.size());
        m_curves.at(size_t(i)) = curve;
        // The saved range is set to the same 0..100 as Low and High.
        m_saved.at(size_t(i)) = {0, 100};
    }
    // Room for every line after title and header, skipped "0" lines included.
    SetMaxVisible(int(lines.size()) - 2);
    for (size_t k = 0; k < rows.size(); ++k)
        AddParsedLine(rows.at(k).time, rows.at(k).values, k + 1 == rows.size(), QLatin1Char('\t'));
    Changed(true);
    return {};
}

// --- auto-save ---

QString ChartModel::AutoSaveFileName() const
{
    const QFileInfo info(m_fileName);
    // A relative or empty file name falls back to the data folder; an absolute one keeps its own
    // folder.
    const QString folder = m_fileName.isEmpty() || info.isRelative()
        ? ProgramFolder::dataFolder() : info.absolutePath() + QLatin1Char('/');
    const QString base = m_fileName.isEmpty() ? SafeFileBaseName(m_title) : SafeFileBaseName(info.completeBaseName());
    // Counter 42 gives the extension ".042"; counter 1000 gives ".1000", because rightJustified
    // does not cut.
    return folder + base + QLatin1Char('.') + QString::number(m_autoSaveCounter).rightJustified(3, QLatin1Char('0'));
}

void ChartModel::WriteAutoSaveFile()
{
    const QString fileName = AutoSaveFileName();
    // Also after a failure the next block goes to the next file.
    struct Advance
    {
        int &counter;
        // Runs on return and on throw alike; 1000 wraps back to 1.
        ~Advance() { counter = counter % 1000 + 1; }
    } advance{m_autoSaveCounter};
    QString text;
    text.reserve(1000 * (20 + ShownCurveCount() * (m_nachKomma + 7)));
    for (int i = 1; i <= 1000; ++i) {
        // i = 1 reaches 1000 slots back from m_wPtr and i = 1000 the slot just before it, so the
        // block is written oldest first.
        const size_t slot = size_t(Slot(m_wPtr + RingSize + i - 1001));
        text += ChartTimeText(m_times.at(slot));
        for (int c = 0; c < m_maxKurven; ++c)
            if (m_curves.at(size_t(c)).Shown)
                AppendValue(text, m_values.at(slot * size_t(m_maxKurven) + size_t(c)), m_nachKomma);
        text += CrLf;
    }
    WriteAnsiFile(fileName, text);
    // DoSchreiben is reached only after the file was written.
    DoSchreiben(fileName);
}
