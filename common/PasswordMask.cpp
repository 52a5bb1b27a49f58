#include "PasswordMask.h"

#include <array>

namespace {

const std::array<QLatin1String, 2> secretWords{QLatin1String("login "), QLatin1String("passwort")};

// Length of the text to keep when a secret word starts at pos (after STX and blanks), else -1.
qsizetype KeepBefore(const QString &text, qsizetype pos)
{
    while (pos < text.size() && (text.at(pos) == QChar(0x02) || text.at(pos).isSpace()))
        ++pos;
    for (const QLatin1String &word : secretWords)
        if (QStringView(text).mid(pos).startsWith(word, Qt::CaseInsensitive))
            return pos + QLatin1String(word).trimmed().size();
    return -1;
}

bool IsCommandSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString MaskPassword(const QString &text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !IsCommandSeparator(text.at(end)))
            ++end;
        qsizetype keep = KeepBefore(text, start);
        const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
        if (keep < 0 && colon >= 0 && colon < end)
            keep = KeepBefore(text, colon + 1);
        if (keep >= 0)
            return text.left(keep);
        start = end + 1;
    }
    return text;
}
