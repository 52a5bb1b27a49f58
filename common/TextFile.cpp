#include "TextFile.h"

#include "CodePage.h"

#include <array>

// CR LF folded in one pass: a large file costs one allocation.
QString DecodeTextFile(const QByteArray &bytes, bool oem)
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
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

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
