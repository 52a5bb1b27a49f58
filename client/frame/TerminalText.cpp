#include "TerminalText.h"

#include "CodePage.h"
#include "OXAunit.h"

#include <QFile>
#include <QFileInfo>
#include <array>

QStringList SelectionLines(const QString &selectedText)
{
    QString text = selectedText;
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
    return fileName.left(fileName.size() - name.size()) + base + QLatin1String(".BAK");
}

bool IsReadOnlyFile(const QString &fileName)
{
    // No write bit at all stands for the read-only attribute, also for a user who may write anyway.
    const QFileInfo info(fileName);
    constexpr auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & writeBits));
}

namespace {
// The text of the bytes with CR LF as '\n', in one pass: a large file costs one allocation.
QString DecodeLines(const QByteArray &bytes, bool oem)
{
    static const std::array<QChar, 256> ansi = [] {
        std::array<QChar, 256> table{};
        for (int b = 0; b < 256; ++b)
            table.at(b) = AnsiToUnicode(QByteArray(1, char(b))).at(0);
        return table;
    }();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            continue;
        *out++ = oem ? OemChar(c) : ansi.at(static_cast<unsigned char>(c));
    }
    text.truncate(out - text.constData());
    return text;
}
} // namespace

QString LoadTerminalFile(const QString &fileName, QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString() + QLatin1String(": ") + fileName;
    if (file.size() > MaxTerminalFileSize)
        return QStringLiteral("File too large: %1").arg(fileName);
    const QByteArray bytes = file.read(file.size());
    if (file.error() != QFileDevice::NoError)
        return file.errorString() + QLatin1String(": ") + fileName;
    text = DecodeLines(bytes, IsOemTextFile(fileName));
    // The break that ends the last line starts none: saved again, the file stays as it was.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return {};
}

QStringList TerminalFileLines(const QString &memoText)
{
    return memoText.isEmpty() ? QStringList() : memoText.split(QLatin1Char('\n'));
}

QString SaveTerminalFile(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    const bool oem = IsOemTextFile(fileName);
    for (const QString &line : lines) {
        bytes += oem ? UnicodeToOem(line) : UnicodeToAnsi(line);
        bytes += "\r\n";
    }
    const QString backup = BackupFileName(fileName);
    const bool backedUp = backup != fileName && QFileInfo::exists(fileName);
    if (backedUp) {
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            return QStringLiteral("Cannot delete %1").arg(backup);
        if (!QFile::rename(fileName, backup))
            return QStringLiteral("Cannot rename %1 to %2").arg(fileName, backup);
    }
    const QString reason = WriteFileAtomically(fileName, bytes);
    if (reason.isEmpty())
        return reason;
    if (backedUp)
        QFile::rename(backup, fileName);   // the old file stays where the operator had it
    return reason + QLatin1String(": ") + fileName;
}
