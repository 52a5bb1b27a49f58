#include "PasswordMask.h"

#include <array>

namespace {

// "login" counts only when a blank or a tab follows it.
struct SecretWord
{
    QLatin1String word;
    bool blankAfter;
};
const std::array<SecretWord, 2> secretWords{{{QLatin1String("login"), true}, {QLatin1String("passwort"), false}}};

// Length of the text to keep when a secret word starts at pos (after STX and blanks before end),
// else -1.
qsizetype KeepBefore(const QString &text, qsizetype pos, qsizetype end)
{
    while (pos < end && (text.at(pos) == QChar(0x02) || text.at(pos).isSpace()))
        ++pos;
    const QStringView rest = QStringView(text).mid(pos);
    for (const SecretWord &secret : secretWords)
        if (rest.startsWith(secret.word, Qt::CaseInsensitive)
            && (!secret.blankAfter || (rest.size() > secret.word.size() && rest.at(secret.word.size()).isSpace())))
            return pos + secret.word.size();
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
        // Both searches stay inside the command: a long text of separators costs linear time.
        qsizetype keep = KeepBefore(text, start, end);
        const qsizetype colon = QStringView(text).sliced(start, end - start).indexOf(QLatin1Char(':'));
        if (keep < 0 && colon >= 0)
            keep = KeepBefore(text, start + colon + 1, end);
        if (keep >= 0)
            return text.left(keep);
        start = end + 1;
    }
    return text;
}
