/*
 * Runs the event loop for the tests' waits, finds the log lines that show a secret, prints QString
 * values for GoogleTest, writes the client's settings and reads text back from a PDF. WaitFor and
 * ProcessEventsFor share one loop, which stops on a condition of the elapsed time. PdfTextLines
 * first collects every stream, inflated where possible. It then builds a glyph-to-character map
 * from all of them before reading the text-drawing operators.
 */
#include "TestSupport.h"

#include "IniFile.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <map>
#include <vector>

namespace {
// Processes events until `done` says so; a short tick wakes the loop to ask again, so changes
// made by other threads are seen without spinning.
void ProcessEventsUntil(const std::function<bool(qint64 elapsedMs)> &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    // The tick only posts timer events, so WaitForMoreEvents returns at least every 5 ms and done
    // is asked again. Without it, a wait could block until some other event came.
    tick.start(5);
    while (!done(elapsed.elapsed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    bool met = false;
    // The condition is checked before the time, so one that turns true at the last moment still
    // counts. A wait can overrun timeoutMs by one tick.
    ProcessEventsUntil([&](qint64 ms) { return (met = condition()) || ms > timeoutMs; });
    return met;
}

void ProcessEventsFor(int ms)
{
    ProcessEventsUntil([ms](qint64 elapsed) { return elapsed >= ms; });
}

QStringList LinesShowingSecret(const QString &text, const QString &secret)
{
    // The lookarounds reject a hex digit on either side of the escaped secret. "0x77005a1" fails
    // on the "a" after it and "<38277005>" on the "2" before it, while " 77005\r" matches.
    const QRegularExpression alone("(?<![0-9A-Fa-f])" + QRegularExpression::escape(secret) + "(?![0-9A-Fa-f])");
    QStringList lines;
    // The split is at LF only, so each line keeps its CR.
    for (const QString &line : text.split('\n'))
        if (line.contains(alone))
            lines << line;
    return lines;
}

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void WriteClientSettings(const QString &dataFolder, quint16 port)
{
    ProgramFolder::setDataFolderForTests(dataFolder);
    IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
    ini.WriteString("PROGRAMM", "HOST", "127.0.0.1");
    ini.WriteString("PROGRAMM", "TCPIPPORT", QString::number(port));
    ini.WriteString("PROGRAMM", "TIMER", "5");
    ini.WriteString("PROGRAMM", "LANGUAGE", "0");
}

// The lines of text a one-font PDF of the print shows: its content stream's glyphs, turned back
// into characters by the font's map, a new line at each step down.
QStringList PdfTextLines(const QByteArray &pdf)
{
    // Streams are zlib data; qUncompress wants a size hint in front.
    const QByteArray hint("\x00\x10\x00\x00", 4);
    // qUncompress reads the four hint bytes in front as the expected length, big-endian, then
    // inflates the zlib data after them.
    std::vector<QByteArray> streams;
    // Each "stream\n" keyword starts data that runs to the next "endstream".
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        const qsizetype begin = at + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        // A stream that does not inflate is kept raw, so uncompressed streams are read as well.
        const QByteArray inflated = qUncompress(hint + pdf.mid(begin, end - begin));
        streams.push_back(inflated.isEmpty() ? pdf.mid(begin, end - begin) : inflated);
        // The next search starts past the endstream, so a chance "stream\n" inside the data is
        // skipped.
        at = end;
    }
    std::map<int, QChar> glyphs;
    // A range with a bracketed list maps consecutive glyph codes from its first one. For example,
    // "<0003> <0005> [<004B> <0061> <006E>]" maps 3 to K, 4 to a and 5 to n.
    static const QRegularExpression range("<([0-9A-F]{4})> <[0-9A-F]{4}> \\[([^\\]]*)\\]");
    static const QRegularExpression code("<([0-9A-F]{4})>");
    for (const QByteArray &text : streams) {
        // The map is built from all streams before any text is read, because the font's map and
        // the page content are separate streams.
        for (auto m = range.globalMatch(QString::fromLatin1(text)); m.hasNext();) {
            const auto r = m.next();
            int glyph = r.captured(1).toInt(nullptr, 16);
            for (auto c = code.globalMatch(r.captured(2)); c.hasNext();)
                glyphs[glyph++] = QChar(c.next().captured(1).toInt(nullptr, 16));
        }
    }
    QStringList lines;
    // Each Td moves the text position and each Tj draws a hex glyph string with four digits per
    // glyph.
    static const QRegularExpression move("(-?[0-9.]+) (-?[0-9.]+) Td <([0-9A-F]+)> Tj");
    for (const QByteArray &text : streams) {
        for (auto m = move.globalMatch(QString::fromLatin1(text)); m.hasNext();) {
            const auto t = m.next();
            // A nonzero vertical move starts a new line, while a horizontal one continues it. "50
            // 0 Td" appends to the current line and "0 -12 Td" opens a new one.
            if (t.captured(2).toDouble() != 0 || lines.isEmpty())
                lines += QString();
            for (qsizetype i = 0; i + 4 <= t.captured(3).size(); i += 4) {
                // A glyph code missing from the map adds a null QChar, and operator[] also inserts
                // that code into the map.
                const QChar c = glyphs[t.captured(3).mid(i, 4).toInt(nullptr, 16)];
                lines.last() += c == QChar('\t') ? QChar(' ') : c;
            }
        }
    }
    return lines;
}
