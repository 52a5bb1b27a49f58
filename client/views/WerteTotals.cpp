/*
 * Keeps the list of station entries, loads it from list text and writes it back with CRLF line
 * ends. A run needs Begin first to set the target file and clear Lines. Collect then adds each
 * reply line that converts. Finish joins and writes the lines, while Abandon drops them, and both
 * clear Running.
 */
#include "WerteTotals.h"

#include "CodePage.h"
#include "StationIdent.h"
#include "WerteArchive.h"

using namespace WerteArchive;

void WerteTotals::Select(uint8_t station, const std::vector<uint8_t> &channels)
{
    const QString entry = TotalsEntry(station, channels);
    for (QString &line : Entries) {
        // The station comes from the text before the first space; replacing in place keeps the
        // list order.
        if (TextToStation(line.section(QLatin1Char(' '), 0, 0)) == station) {
            line = entry;
            return;
        }
    }
    Entries += entry;
}

std::pair<int, int> WerteTotals::LoadList(const QString &text)
{
    Entries.clear();
    int skipped = 0, total = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blank lines are neither counted nor skipped, e.g. three filled lines with one invalid
        // give {1, 3}.
        if (line.trimmed().isEmpty())
            continue;
        ++total;
        const std::optional<QString> entry = TotalsListLine(line);
        if (entry && Entries.size() < MaxEntries)
            Entries += *entry;
        else
            ++skipped;
    }
    return {skipped, total};
}

QString WerteTotals::ListText() const
{
    QString text;
    for (const QString &line : Entries)
        text += line + QStringLiteral("\r\n");
    return text;
}

void WerteTotals::Begin(const QString &file)
{
    File = file;
    Lines.clear();
    Running = true;
}

bool WerteTotals::Collect(int step, const QString &line, QChar decimalPoint)
{
    const std::optional<QString> text = TotalsFileLine(step, line, decimalPoint);
    if (text)
        Lines += *text;
    return text.has_value();
}

void WerteTotals::Finish()
{
    // Running and Lines are cleared before the write, so an exception thrown by WriteAnsiFile
    // still leaves the run ended and empty.
    Running = false;
    QString text;
    for (const QString &line : std::as_const(Lines))
        text += line + QStringLiteral("\r\n");
    Lines.clear();
    WriteAnsiFile(File, text);
}

void WerteTotals::Abandon()
{
    Running = false;
    Lines.clear();
}
