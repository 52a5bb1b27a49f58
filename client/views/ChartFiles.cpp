// Chart text files, auto-save files and clipboard text.
#include "ChartFiles.h"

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
// Every written line, the last one included, ends with this pair; SplitCrLfLines takes it off
// again when a file is read back.
const QString CrLf = QStringLiteral("\r\n");

[[noreturn]] void FileError(const QString &what, const QString &fileName, const QString &reason)
{
    // The thrown text joins the three parts as "what file: reason", so a caller that catches
    // std::exception learns from what() the action, the file name and the QFile error string.
    throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, fileName, reason).toStdString());
}

// "%*.*f" with width decimals + 6, blank-padded on the left.
void AppendValue(QString &line, float value, int decimals)
{
    line += QLatin1Char('\t');
    // With 2 decimals the width is 8, so a four-character text gets four leading blanks; a text
    // longer than the width is not cut, because rightJustified leaves it whole.
    line += FormatFixed(value, decimals).rightJustified(decimals + 6, QLatin1Char(' '));
}

QStringList SplitCrLfLines(const QString &text)
{
    // Splitting on '\n' alone and then dropping one trailing '\r' accepts CR LF lines as well as
    // bare LF lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Text ending in a line break leaves one empty last piece; only that one is dropped, so empty
    // lines inside the text stay and keep their positions.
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
    // Each character is kept or dropped on its own: path separators, dots and colons all go, so a
    // caption like "a/b.c" becomes "abc" and can neither reach another folder nor set an
    // extension.
    for (QChar c : caption)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
    name = name.trimmed();
    // Trimming runs after filtering, so a caption of only blanks or only dropped characters also
    // gets the default name.
    return name.isEmpty() ? QStringLiteral("MESSWERTE") : name;
}

QString ChartFileInProgramFolder(const QString &caption, const QString &extension)
{
    return ProgramFolder::dataFolder() + SafeFileBaseName(caption) + extension;
}

QString LegendNumber(float value)
{
    // The asprintf text only measures the width: with "%8.2f" a value up to 99999.99 takes 8
    // places, while 123456.00 takes 9 and shows the dash (seven blanks and an en dash, also 8
    // wide); NaN and infinities always get the dash.
    const QString text = QString::asprintf("%8.2f", double(value));
    if (text.size() > 8 || !std::isfinite(value))
        return QStringLiteral("       \u2013");
    return FormatFixed(value, 2).rightJustified(8, QLatin1Char(' '));
}

// --- text lines ---

ChartFiles::ChartFiles(ChartModel &model) : m_model(model)
{
}

QString ChartFiles::HeaderLine() const
{
    const ChartSamples &samples = m_model.Samples();
    QString line = QStringLiteral("Time");
    // Columns follow the same order and the same Shown and RelayShown tests as SampleLine, so each
    // header field stands above its values; a curve is written as "Name/Unit", which LoadFromFile
    // splits at the first '/'.
    for (int i = 0; i < samples.MaxKurven(); ++i) {
        const TKurvenRec &curve = samples.GetKurvenRec(i);
        if (curve.Shown)
            line += QLatin1Char('\t') + curve.Name + QLatin1Char('/') + curve.Unit;
    }
    // Relay columns come after all curve columns, and only while the relay band is on.
    if (samples.RelayBand())
        for (int r = 0; r < samples.RelAnz(); ++r)
            if (samples.RelayShown(r))
                line += QLatin1Char('\t') + samples.RelayName(r);
    return line;
}

QString ChartFiles::SampleLine(int position) const
{
    const ChartSamples &samples = m_model.Samples();
    // Position 0 is the slot after View().Start(); with Start 10, position 0 reads Slot(11).
    const int slot = ChartSamples::Slot(m_model.View().Start() + position + 1);
    const TDateTime t = samples.SampleTime(slot);
    // A time of 0 marks an empty slot and is written as "0", the marker LoadFromFile skips.
    QString line = t == 0 ? QStringLiteral("0") : ChartTimeText(t);
    for (int i = 0; i < samples.MaxKurven(); ++i)
        if (samples.GetKurvenRec(i).Shown)
            AppendValue(line, samples.SampleValue(slot, i), m_model.NachKomma());
    if (samples.RelayBand())
        for (int r = 0; r < samples.RelAnz(); ++r)
            if (samples.RelayShown(r))
                line += (samples.RelayMask(slot) & (1u << r)) ? QStringLiteral("\t1") : QStringLiteral("\t0");
    return line;
}

QString KurvenRecToText(const TKurvenRec &r)
{
    // ';' would split the record when it is read back.
    QString name = r.Name;
    QString unit = r.Unit;
    name.replace(QLatin1Char(';'), QLatin1Char(','));
    unit.replace(QLatin1Char(';'), QLatin1Char(','));
    // Shown is written as 1 or 0, Low, High and Reference with two decimals, colour and style as
    // integers.
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8")
        .arg(name, unit, QString::number(r.Shown ? 1 : 0), FormatFixed(r.Low, 2), FormatFixed(r.High, 2),
             FormatFixed(r.Reference, 2), QString::number(r.Colour), QString::number(r.Style));
}

// --- files ---

QString ChartFiles::VisibleLines() const
{
    // Header first, then one line per visible sample in view order; SaveToFile puts the title line
    // before this, while the clipboard gets it without a title.
    QString text = HeaderLine() + CrLf;
    for (int i = 0; i < m_model.View().VisibleCount(); ++i)
        text += SampleLine(i) + CrLf;
    return text;
}

void ChartFiles::SaveToFile(const QString &fileName) const
{
    WriteAnsiFile(fileName, m_model.Title() + CrLf + VisibleLines());
}

QString ChartFiles::ClipboardText() const
{
    return VisibleLines();
}

QString ChartFiles::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // Only a file that cannot be opened throws; every problem inside the file comes back as a
    // message, so callers must handle both.
    if (!file.open(QIODevice::ReadOnly))
        FileError(QStringLiteral("Cannot read"), fileName, file.errorString());
    // The size is checked before reading, so an oversized file is never read into memory.
    if (file.size() > MaxChartFileBytes)
        return Message(KurveTextId::FileTooLarge, {fileName});
    const QStringList lines = SplitCrLfLines(AnsiToUnicode(file.read(file.size())));
    // Index 0 is the title, which is not read back; index 1 is the header; samples start at index
    // 2, so a file with fewer than two sample lines is passed over without a message.
    if (lines.size() < 4)
        return {};
    const QString &header = lines.at(1);
    const qsizetype firstTab = header.indexOf(QLatin1Char('\t'));
    // The fields after the first tab name the curves; a header with no tab splits an empty string
    // into one empty field, giving a single curve without a name.
    const QStringList fields = (firstTab < 0 ? QString() : header.mid(firstTab + 1)).split(QLatin1Char('\t'));
    if (fields.size() > ChartSamples::MaxCurveCount)
        return Message(KurveTextId::TooManyCurves, {fileName, QString::number(ChartSamples::MaxCurveCount)});

    // Every line is checked before the chart changes; "0" marks an empty slot.
    struct Row
    {
        QStringView time;
        QStringView values;
    };
    // Rows keep views into lines, which stays alive until the values are added below.
    std::vector<Row> rows;
    rows.reserve(size_t(lines.size()));
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Without a tab the whole line is the time, and the row gets no values.
        const QStringView timeText = QStringView(line).left(tab < 0 ? line.size() : tab).trimmed();
        if (timeText == QLatin1String("0"))
            continue;
        const auto time = ParseChartTimeText(timeText);
        // The message gives n + 1, the one-based line in the file, and cuts the time text to 40
        // characters.
        if (!time || *time == 0)
            return Message(KurveTextId::BadFileTime, {timeText.left(40).toString(), QString::number(n + 1), fileName});
        rows.push_back({timeText, tab < 0 ? QStringView() : QStringView(line).mid(tab + 1)});
    }

    ChartSamples &samples = m_model.Samples();
    // The chart changes only from here on: Clear empties the ring, then the curve count is set to
    // the number of header fields.
    m_model.Clear();
    samples.SetMaxKurven(int(fields.size()));
    for (int i = 0; i < int(fields.size()); ++i) {
        TKurvenRec curve = samples.GetKurvenRec(i);
        const QString &field = fields.at(i);
        const qsizetype slash = field.indexOf(QLatin1Char('/'));
        curve.Shown = true;
        // The name is cut to 20 and the unit to 4 characters: "Temp/degC" gives "Temp" and "degC",
        // and "Flow" gives an empty unit.
        curve.Name = (slash < 0 ? field : field.left(slash)).left(20);
        curve.Unit = slash < 0 ? QString() : field.mid(slash + 1).left(4);
        curve.Low = 0;
        curve.High = 100;
        // Colours cycle through CurvePalette; with n colours, curve n gets colour 0 again.
        curve.Colour = i % int(CurvePalette.size());
        samples.SetKurvenRec(i, curve, false);
        samples.SetOriginalRange(i, 0, 100);
    }
    // Room for every line after title and header, skipped "0" lines included.
    m_model.View().SetMaxVisible(int(lines.size()) - 2);
    for (size_t k = 0; k < rows.size(); ++k)
        m_model.AddTextLine(rows.at(k).time, rows.at(k).values, k + 1 == rows.size(), QLatin1Char('\t'));
    emit m_model.Changed(true);
    return {};
}

// --- auto-save ---

QString ChartFiles::AutoSaveFileName() const
{
    const QFileInfo info(m_fileName);
    const QString folder = m_fileName.isEmpty() || info.isRelative()
        ? ProgramFolder::dataFolder() : info.absolutePath() + QLatin1Char('/');
    const QString base = m_fileName.isEmpty() ? SafeFileBaseName(m_model.Title()) : SafeFileBaseName(info.completeBaseName());
    // The counter becomes a zero-padded extension, so counter 7 with file "D:/m/run.txt" gives
    // "D:/m/run.007".
    return folder + base + QLatin1Char('.') + QString::number(m_autoSaveCounter).rightJustified(3, QLatin1Char('0'));
}

void ChartFiles::WriteAutoSaveFile()
{
    const ChartSamples &samples = m_model.Samples();
    const QString fileName = AutoSaveFileName();
    // Also after a failure the next block goes to the next file.
    struct Advance
    {
        int &counter;
        // The destructor runs on normal return and when WriteAnsiFile throws; counter % 1000 + 1
        // takes 999 to 1000 and 1000 back to 1.
        ~Advance() { counter = counter % 1000 + 1; }
    } advance{m_autoSaveCounter};
    const int decimals = m_model.NachKomma();
    QString text;
    // A rough size: 20 characters for the time and line end, plus decimals + 7 per shown curve for
    // the tab and the field of width decimals + 6.
    text.reserve(1000 * (20 + samples.ShownCurveCount() * (decimals + 7)));
    for (int i = 1; i <= 1000; ++i) {
        // i = 1 gives WPtr - 1000 and i = 1000 gives WPtr - 1, both mapped through Slot after
        // adding RingSize, so the file lists the last 1000 slots oldest first.
        const int slot = ChartSamples::Slot(samples.WPtr() + ChartSamples::RingSize + i - 1001);
        text += ChartTimeText(samples.SampleTime(slot));
        for (int c = 0; c < samples.MaxKurven(); ++c)
            if (samples.GetKurvenRec(c).Shown)
                AppendValue(text, samples.SampleValue(slot, c), decimals);
        text += CrLf;
    }
    WriteAnsiFile(fileName, text);
    // The signal is sent only after the write succeeded.
    emit m_model.OnSchreiben(fileName);
}
