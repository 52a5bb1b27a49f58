#include "PasswordMask.h"

#include <algorithm>
#include <array>

namespace {

const std::array<QLatin1String, 2> secretWords{QLatin1String("login"), QLatin1String("passwort")};

enum class Match { None, Undecided, Secret };

// Whether a secret word starts at text[i]; its length in `length`.
Match SecretAt(QStringView text, qsizetype i, qsizetype &length)
{
    // Most characters begin no secret word: they are told at once.
    const QChar first = text.at(i).toLower();
    if (std::none_of(secretWords.begin(), secretWords.end(), [&](QLatin1String w) { return QChar(w.front()) == first; }))
        return Match::None;
    const QStringView rest = text.mid(i);
    for (const QLatin1String &word : secretWords) {
        const bool needsBlank = word == QLatin1String("login");
        const qsizetype whole = word.size() + (needsBlank ? 1 : 0);
        if (rest.size() < whole) {
            if (word.left(rest.size()).compare(rest, Qt::CaseInsensitive) == 0)
                return Match::Undecided;
            continue;
        }
        if (!rest.startsWith(word, Qt::CaseInsensitive))
            continue;
        if (needsBlank && rest.at(word.size()) != QLatin1Char(' ') && rest.at(word.size()) != QLatin1Char('\t'))
            continue;
        length = word.size();
        return Match::Secret;
    }
    return Match::None;
}

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString MaskPassword(const QString &text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || !text.at(i - 1).isLetterOrNumber();
        if (wordStart && SecretAt(text, i, length) == Match::Secret)
            return text.left(i + length);
    }
    return text;
}

QString PasswordFilter::Take(QStringView piece)
{
    QString text = std::exchange(m_held, QString());
    text += piece;
    QString shown;
    shown.reserve(text.size());
    QChar previous = m_last;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (m_hiding) {
            m_hiding = !IsLineEnd(c);
            if (!m_hiding)
                shown += c;
            previous = c;
            continue;
        }
        qsizetype length = 0;
        const Match match = previous.isLetterOrNumber() ? Match::None : SecretAt(text, i, length);
        if (match == Match::Undecided) {
            m_held = text.mid(i);
            m_last = previous;
            return shown;
        }
        if (match == Match::Secret) {
            shown += text.mid(i, length);
            m_hiding = true;
            i += length - 1;
            previous = text.at(i);
            continue;
        }
        shown += c;
        previous = c;
    }
    m_last = previous;
    return shown;
}

QString PasswordFilter::StartWord()
{
    m_last = QLatin1Char(' ');
    return std::exchange(m_held, QString());
}
