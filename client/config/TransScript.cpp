/*
 * Reads and writes the transfer window's command tables, scripts and reply logs as line lists,
 * each through its own code-page conversion, and interprets their contents: which table rows send,
 * what command a row becomes, how a script line splits into keyword and argument, and how a SAVE
 * name is stamped and an older file kept. Every read goes through ReadLines, which checks the file
 * and its size before splitting it. Writes join the lines with CR LF and hand the bytes to
 * WriteFileAtomically. SaveScriptLog chains BackUpFile, WriteLogFile and, when the write fails, a
 * rename back. No state is kept between calls.
 */
#include "TransScript.h"

#include "CodePage.h"
#include "StationIdent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Checked against the size before readAll, so a larger file is never loaded into memory.
constexpr qint64 MaxTableBytes = 4 * 1024 * 1024;   // a table or script is a few kilobytes

// CR LF becomes LF before the split. The empty piece after a final newline is dropped, so
// "a\r\nb\r\n" gives ["a","b"], "a\n\nb" keeps its blank middle line, and an empty text gives an
// empty list.
QStringList SplitLines(const QString &text)
{
    QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteBytes(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // An empty reason means the write succeeded; otherwise the error reads "reason: file".
    const QString reason = WriteFileAtomically(fileName, bytes);
    if (reason.isEmpty())
        return true;
    *error = reason + QLatin1String(": ") + fileName;
    return false;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

std::optional<QStringList> ReadLines(const QString &fileName, QString (*decode)(const QByteArray &), QString *error)
{
    QFile file(fileName);
    // A directory and a missing path both fail the isFile test and get the same "not found"
    // message.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("File >%1< not found").arg(fileName);
        return std::nullopt;
    }
    if (file.size() > MaxTableBytes) {
        *error = QStringLiteral("%1: %2 bytes").arg(fileName).arg(file.size());
        return std::nullopt;
    }
    return SplitLines(decode(file.readAll()));
}

} // namespace

bool IsCommentRow(const QString &row)
{
    const QString text = row.trimmed();
    return text.isEmpty() || text.startsWith(QLatin1Char('#'));
}

int NextCommandRow(const QStringList &rows, int from)
{
    // A negative start counts as 0. For ["#x", "", "G1"] from 0, the result is 2.
    for (int i = std::max(from, 0); i < rows.size(); ++i)
        if (!IsCommentRow(rows.at(i)))
            return i;
    return -1;
}

bool StartsWithAddress(const QString &row)
{
    // Only a capital letter counts, so "A1..." and "B:..." qualify, while "a1..." and a
    // one-character row do not.
    return row.size() >= 2 && row.at(0) >= QLatin1Char('A') && row.at(0) <= QLatin1Char('Z')
        && (row.at(1).isDigit() || row.at(1) == QLatin1Char(':'));
}

QString RowCommand(const QString &row, uint8_t ownStation, uint8_t targetStation)
{
    // Without a target "YY:" stays as written (the check before sending refuses such rows).
    QString command = row;
    // The replacements ignore case, so "xx:" and "yy:" are replaced as well. The address test runs
    // on the replaced text, so a row starting with "XX:" is judged by what it became.
    command.replace(QLatin1String("XX:"), StationToText(ownStation), Qt::CaseInsensitive);
    if (targetStation != 0)
        command.replace(QLatin1String("YY:"), StationToText(targetStation), Qt::CaseInsensitive);
    return StartsWithAddress(command) ? command : StationCommand(command, ownStation);
}

bool UsesTargetStation(const QStringList &rows)
{
    for (const QString &row : rows)
        if (row.toUpper().contains(QLatin1String("YY:")))
            return true;
    return false;
}

QString RowTitle(int row, const QString &command)
{
    // Row 3 with the command "A1X" gives "3/3".
    return QStringLiteral("%1/%2").arg(row).arg(command.size());
}

std::optional<QStringList> ReadCommandTable(const QString &fileName, QString *error)
{
    return ReadLines(fileName, OemToUnicode, error);
}

std::optional<QStringList> ReadScriptFile(const QString &fileName, QString *error)
{
    return ReadLines(fileName, AnsiToUnicode, error);
}

bool WriteCommandTable(const QString &fileName, const QStringList &rows, QString *error)
{
    QByteArray bytes;
    for (const QString &row : rows)
        bytes += UnicodeToOem(row) + "\r\n";
    return WriteBytes(fileName, bytes, error);
}

bool WriteLogFile(const QString &fileName, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += UnicodeToAnsi(line) + "\r\n";
    return WriteBytes(fileName, bytes, error);
}

ScriptLine SplitScriptLine(const QString &line)
{
    // indexOf returns -1 when there is no '/', and left(-1) keeps the whole line. The cut also
    // applies to a '/' inside an argument, so paths are written with '\' and converted later.
    // "LOAD  tab\a.tbl / note" gives "LOAD" and "tab\a.tbl".
    const QString text = line.left(line.indexOf(QLatin1Char('/'))).trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {text, QString()};
    return {text.left(blank), text.mid(blank + 1).trimmed()};
}

ScriptKeyword KeywordOf(const QString &keyword)
{
    // Each statement owns 8 characters, so the index of the match divided by 8 gives the slot.
    // "sta" is found at 16, which is slot 2, Station. "D" is found at 3, which is Load. "E" is
    // found first at 11, which is Save.
    static const QString table = QStringLiteral("LOAD    SAVE    STATION PATH    HOST    ");
    if (keyword.isEmpty())
        return ScriptKeyword::Empty;
    const qsizetype at = table.indexOf(keyword.toUpper());
    if (at < 0)
        return ScriptKeyword::Unknown;
    static constexpr ScriptKeyword bySlot[] = {ScriptKeyword::Load, ScriptKeyword::Save, ScriptKeyword::Station,
                                               ScriptKeyword::Path, ScriptKeyword::Host};
    return bySlot[at / 8];
}

int FirstUnknownLine(const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (KeywordOf(SplitScriptLine(lines.at(i)).keyword) == ScriptKeyword::Unknown)
            return i + 1;
    return 0;
}

QString StampedFileName(const QString &fileName, const QDateTime &time)
{
    // Slash and dot are searched in the name part only, so a dot in a folder never counts as the
    // extension, and a '$' in the folder or the extension stays. A fourth '$' is left as it is.
    // Two '$' at 09:05:07 give the date for the first and "0905" for the second.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = fileName.left(slash + 1);
    QString base = fileName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : base.mid(dot);
    if (dot >= 0)
        base.truncate(dot);
    const QDate date = time.date();
    const QTime clock = time.time();
    const QString stamps[] = {TwoDigits(date.year() % 100) + TwoDigits(date.month()) + TwoDigits(date.day()),
                              TwoDigits(clock.hour()) + TwoDigits(clock.minute()), TwoDigits(clock.second())};
    for (const QString &stamp : stamps) {
        const qsizetype dollar = base.indexOf(QLatin1Char('$'));
        if (dollar < 0)
            break;
        base.replace(dollar, 1, stamp);
    }
    return folder + base + extension;
}

QString ScriptBackupName(const QString &fileName)
{
    // The extension counts with its dot: ".TXT" gives ".~XT", "" and "." give the name + "old".
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at or before the last slash (slash is -1 without one) covers both no dot and a dot
    // only in a folder name: "dir.x/LOG" gives "dir.x/LOGold".
    if (dot <= slash)
        return fileName + QStringLiteral("old");
    if (fileName.size() - dot < 2)
        return fileName.left(dot) + QStringLiteral("old");
    QString backup = fileName;
    backup[dot + 1] = QLatin1Char('~');
    return backup;
}

bool BackUpFile(const QString &fileName, QString *error)
{
    const QFileInfo file(fileName);
    // A dangling link does not exist by QFileInfo's test, so isSymLink is checked as well; such a
    // link is then refused below instead of being taken as absent.
    if (!file.exists() && !file.isSymLink())
        return true;
    if (!file.isFile() || file.isSymLink()) {
        *error = QStringLiteral("%1: not a regular file").arg(fileName);
        return false;
    }
    const QString backupName = ScriptBackupName(fileName);
    const QFileInfo backup(backupName);
    if (backup.exists() || backup.isSymLink()) {
        if (!backup.isFile() || backup.isSymLink() || !QFile::remove(backupName)) {
            *error = QStringLiteral("Cannot delete %1").arg(backupName);
            return false;
        }
    }
    if (!QFile::rename(fileName, backupName)) {
        *error = QStringLiteral("Cannot rename %1 to %2").arg(fileName, backupName);
        return false;
    }
    return true;
}

bool SaveScriptLog(const QString &fileName, const QStringList &lines, QString *error)
{
    // Asked before BackUpFile, because afterwards the name no longer exists.
    const bool existed = QFileInfo::exists(fileName);
    if (!BackUpFile(fileName, error))
        return false;
    if (WriteLogFile(fileName, lines, error))
        return true;
    if (existed)
        QFile::rename(ScriptBackupName(fileName), fileName);
    return false;
}

QStringList WithoutOkLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (line.compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0)
            kept += line;
    return kept;
}

uint8_t ScriptStation(const QString &argument)
{
    const QString text = argument.trimmed().toUpper();
    // A letter, an optional digit, nothing else but an optional ':'.
    if (text.isEmpty() || text.size() > 3)
        return 0;
    // The text is converted to a station and back. It is accepted only when it equals that
    // canonical text, with or without a trailing ':', so any text of up to three characters with
    // extra or different characters gives 0.
    const uint8_t station = TextToStation(text);
    const QString written = StationToText(station).trimmed();
    return station != 0 && (text == written || text + QLatin1Char(':') == written) ? station : 0;
}
