/*
 * Helpers of the terminal window that need no widget: splitting a selection into lines, decoding
 * reply lines, picking the code page from the extension, and loading and saving terminal files.
 * OpenTerminalFile is the shared first step: LoadTerminalFile uses it to read the whole file at
 * once, and a caller that reads in parts can use it too. SaveTerminalFile moves the current file
 * to its backup name before writing and moves it back if the write fails.
 */
#include "TerminalText.h"

#include "CodePage.h"
#include "OXAunit.h"

#include <QFile>
#include <QFileInfo>

QStringList SelectionLines(const QString &selectedText)
{
    QString text = selectedText;
    // Both kinds of break become '\n' first, so one split handles either. Only one trailing break
    // is chopped: "a\nb\n" gives two lines, while "a\n\n" gives "a" and one empty line.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QStringList TerminalReplyLines(const QStringList &reply)
{
    QStringList lines;
    for (const QString &line : reply)
        if (!line.isEmpty())
            lines << OemToAnsiText(line);
    return lines;
}

bool IsOemTextFile(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("DAT"), Qt::CaseInsensitive) == 0;
}

QString BackupFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    // The directory part is kept as given and only the last extension is replaced: "dir/a.b.txt"
    // gives "dir/a.b.BAK", and a name without a dot simply gains ".BAK".
    return fileName.left(fileName.size() - name.size()) + base + QLatin1String(".BAK");
}

bool IsReadOnlyFile(const QString &fileName)
{
    // No write bit at all stands for the read-only attribute, also for a user who may write anyway.
    const QFileInfo info(fileName);
    constexpr auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & writeBits));
}

QString OpenTerminalFile(const QString &fileName, TextFileReader &reader)
{
    QString error = reader.Open(fileName, IsOemTextFile(fileName) ? TextFileReader::Oem : TextFileReader::Ansi);
    // The size check runs only after a successful open, so an open error is the one reported.
    if (error.isEmpty() && reader.Size() > MaxTerminalFileSize)
        error = QStringLiteral("File too large: %1").arg(fileName);
    return error;
}

QString LoadTerminalFile(const QString &fileName, QString &text)
{
    TextFileReader reader;
    QString error = OpenTerminalFile(fileName, reader);
    QString read;
    if (error.isEmpty())
        error = reader.ReadPart(reader.Size(), read);
    if (error.isEmpty())
        text = std::move(read);
    return error;
}

QString SaveTerminalFile(const QString &fileName, const QByteArray &bytes)
{
    const QString backup = BackupFileName(fileName);
    // A file whose name already ends in ".BAK" has itself as backup name, so no backup is made and
    // it is simply overwritten.
    const bool backedUp = backup != fileName && QFileInfo::exists(fileName);
    if (backedUp) {
        // An older backup is removed first because QFile::rename does not replace an existing
        // target.
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            return QStringLiteral("Cannot delete %1").arg(backup);
        if (!QFile::rename(fileName, backup))
            return QStringLiteral("Cannot rename %1 to %2").arg(fileName, backup);
    }
    const QString reason = WriteFileAtomically(fileName, bytes);
    // An empty reason means the write succeeded, and it is returned unchanged as the success
    // value.
    if (reason.isEmpty())
        return reason;
    // Restoring the original is best effort: a failure of this rename is not reported, only the
    // write error is.
    if (backedUp)
        QFile::rename(backup, fileName);   // the old file stays where the operator had it
    return reason + QLatin1String(": ") + fileName;
}
