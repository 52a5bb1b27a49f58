#include "PasswordMask.h"

#include "CodePage.h"

#include <algorithm>
#include <array>

namespace {

const std::array<QLatin1String, 2> secretWords{QLatin1String("login"), QLatin1String("passwort")};

enum class Match { None, Undecided, Secret };

// OEM bytes read as characters, for the same scan as a text.
struct OemText
{
    QByteArrayView bytes;
    qsizetype size() const { return bytes.size(); }
    QChar at(qsizetype i) const { return OemChar(bytes.at(i)); }
};

// Whether the characters from `at` on start with `word`, ignoring case; as far as they go when
// they end before it.
template <typename Text>
bool StartsWith(const Text &text, qsizetype at, QLatin1String word)
{
    const qsizetype n = std::min(word.size(), text.size() - at);
    for (qsizetype k = 0; k < n; ++k)
        if (text.at(at + k).toCaseFolded() != QChar(word.at(k)))
            return false;
    return true;
}

// Whether a secret word starts at text[i]; its length in `length`.
template <typename Text>
Match SecretAt(const Text &text, qsizetype i, qsizetype &length)
{
    // Most characters begin no secret word: they are told at once (ASCII without a table).
    const char16_t c = text.at(i).unicode();
    const QChar first = c >= 'A' && c <= 'Z' ? QChar(c + 32) : c < 0x80 ? QChar(c) : QChar(c).toLower();
    if (std::none_of(secretWords.begin(), secretWords.end(), [&](QLatin1String w) { return QChar(w.front()) == first; }))
        return Match::None;
    const qsizetype rest = text.size() - i;
    for (const QLatin1String &word : secretWords) {
        const bool needsBlank = word == QLatin1String("login");
        const qsizetype whole = word.size() + (needsBlank ? 1 : 0);
        if (!StartsWith(text, i, word))
            continue;
        if (rest < whole)
            return Match::Undecided;
        if (needsBlank && text.at(i + word.size()) != QLatin1Char(' ') && text.at(i + word.size()) != QLatin1Char('\t'))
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

template <typename Text>
qsizetype ShownLengthOf(const Text &text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || !text.at(i - 1).isLetterOrNumber();
        if (wordStart && SecretAt(text, i, length) == Match::Secret)
            return i + length;
    }
    return text.size();
}

} // namespace

QString MaskPassword(const QString &text)
{
    return text.left(ShownLengthOf(QStringView(text)));
}

qsizetype ShownOemLength(QByteArrayView bytes)
{
    return ShownLengthOf(OemText{bytes});
}

// Scans the text of one piece (with what was held before it): show(from, to) for each stretch
// shown; returns where the end held back for the next piece begins (the text's size when none).
template <typename Text, typename Show>
qsizetype PasswordFilter::Scan(const Text &text, Show show)
{
    QChar previous = m_last;
    qsizetype from = 0;   // where the stretch being shown began
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (m_hiding) {
            m_hiding = !IsLineEnd(c);
            from = i;
            previous = c;
            continue;
        }
        qsizetype length = 0;
        const Match match = previous.isLetterOrNumber() ? Match::None : SecretAt(text, i, length);
        if (match == Match::Undecided) {
            show(from, i);
            m_last = previous;
            return i;
        }
        if (match == Match::Secret) {
            show(from, i + length);
            m_hiding = true;
            i += length - 1;
            previous = text.at(i);
            continue;
        }
        previous = c;
    }
    if (!m_hiding)
        show(from, text.size());
    m_last = previous;
    return text.size();
}

QString PasswordFilter::Take(QStringView piece)
{
    QString text = std::exchange(m_held, QString());
    text += piece;
    QString shown;
    const QStringView all(text);
    const qsizetype held = Scan(all, [&](qsizetype from, qsizetype to) { shown += all.sliced(from, to - from); });
    m_held = all.sliced(held).toString();
    return shown;
}

void PasswordFilter::TakeOem(QByteArrayView piece, std::string &shown)
{
    const auto take = [&](QByteArrayView text) {
        const qsizetype held = Scan(OemText{text}, [&](qsizetype from, qsizetype to) { shown.append(text.data() + from, size_t(to - from)); });
        return text.sliced(held).toByteArray();
    };
    // Most pieces come with nothing held: they are scanned where they are.
    m_heldOem = m_heldOem.isEmpty() ? take(piece) : take(std::exchange(m_heldOem, QByteArray()).append(piece));
}

void PasswordFilter::StartWordOem(std::string &shown)
{
    m_last = QLatin1Char(' ');
    shown.append(m_heldOem.constData(), size_t(m_heldOem.size()));
    m_heldOem.clear();
}
