// The password mask: any text is shown as a prefix of itself, and a login or password command
// anywhere in it, whatever blanks, tabs, addresses and command separators surround it, is cut
// off after its keyword, so the password after it is never shown; in the client's form and in
// the server's form of a frame on the bus.
#include "CodePage.h"
#include "FuzzCheck.h"
#include "PasswordMask.h"
#include "ServerLog.h"

#include <QUrl>

namespace {

// Blanks and tabs, at least least of them.
QString Blanks(FuzzedDataProvider &in, int least)
{
    QString blanks;
    for (int n = least + in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n)
        blanks += in.ConsumeBool() ? QLatin1Char('\t') : QLatin1Char(' ');
    return blanks;
}

QString Latin1(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString before = Latin1(in.ConsumeRandomLengthString(64));
    const QString plain = MaskPassword(before);
    FUZZ_CHECK(before.startsWith(plain));

    // The text before, a command separator, then a login or password command with its password.
    QString text = before;
    if (!text.isEmpty())
        text += QChar(in.PickValueInArray({u',', u'\r', u'\n'}));
    if (in.ConsumeBool())
        text += QChar(0x02);
    text += Blanks(in, 0);
    if (in.ConsumeBool()) {
        text += QChar(in.ConsumeBool() ? in.ConsumeIntegralInRange<char16_t>('A', 'Z') : in.ConsumeIntegralInRange<char16_t>('a', 'z'));
        if (in.ConsumeBool())
            text += QChar(in.ConsumeIntegralInRange<char16_t>('1', '9'));
        text += QLatin1Char(':') + Blanks(in, 0);
    }
    const bool login = in.ConsumeBool();
    QString keyword = login ? QStringLiteral("login") : QStringLiteral("passwort");
    for (QChar &c : keyword)
        if (in.ConsumeBool())
            c = c.toUpper();
    text += keyword;
    const qsizetype keywordEnd = text.size();
    if (login)
        text += Blanks(in, 1);
    text += Latin1(in.ConsumeRemainingBytesAsString());

    const QString shown = MaskPassword(text);
    if (!text.startsWith(shown) || shown.size() > keywordEnd)
        std::fprintf(stderr, "shown: %s\n", QUrl::toPercentEncoding(shown).constData());
    FUZZ_CHECK(text.startsWith(shown));
    FUZZ_CHECK(shown.size() <= keywordEnd);

    // The server shows the frame's bytes, STX and SYN kept, the rest read as OEM text.
    const QByteArray frame = QByteArray("\x02\x16\x16") + UnicodeToOem(text);
    FUZZ_CHECK(ShownCommand(frame).size() <= 3 + keywordEnd);
    return 0;
}
