#pragma once
// Command text as it may be shown: a secret word ("login" followed by a blank or a tab, or
// "passwort"), wherever it starts a word, is kept and everything after it is cut, so no password
// reaches a log line, a status panel or a preview.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string>

QString MaskPassword(const QString &text);
// How much of OEM (code page 850) bytes MaskPassword would keep of their text.
qsizetype ShownOemLength(QByteArrayView bytes);

// The same for text that comes in pieces: after a secret word the rest of its line is dropped,
// and the end of a piece that may still begin one is held back until the next piece decides.
class PasswordFilter
{
public:
    QString Take(QStringView piece);
    // The same for OEM bytes: what may be shown is appended to `shown`, in OEM bytes.
    void TakeOem(QByteArrayView piece, std::string &shown);
    // The next piece begins a word, as after framing bytes taken out between two pieces. What
    // was held back as the start of a secret word is not one.
    void StartWordOem(std::string &shown);

private:
    template <typename Text, typename Show>
    qsizetype Scan(const Text &text, Show show);

    QString m_held;
    QByteArray m_heldOem;
    bool m_hiding = false;
    QChar m_last = QLatin1Char(' ');   // the character before m_held
};
