#include "TextFile.h"

#include "CodePage.h"

QStringList MemoTextLines(const QString &memoText)
{
    return memoText.isEmpty() ? QStringList() : memoText.split(QLatin1Char('\n'));
}

QByteArray EncodeTextFile(const QStringList &lines, bool oem)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += oem ? UnicodeToOem(line) : UnicodeToAnsi(line);
        bytes += "\r\n";
    }
    return bytes;
}
