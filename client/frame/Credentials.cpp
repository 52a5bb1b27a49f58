/*
 * Joins user, password and domain with "//" and wraps them as Base64 of their ANSI bytes inside
 * braces. Stored values either keep that form or are sealed with libsodium's secretbox under a
 * random per-user key kept in a file. ReadCredential accepts both forms, telling them apart by the
 * marker prefix.
 */
#include "Credentials.h"
#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const QString kProtectedMarker = QStringLiteral("$P1$");

// Returns -1 for '=', whitespace and any other character, which the decoder then skips.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

QString keyFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/OXAwin/userkey");
}

// The per-user key, created on first use; empty when it cannot be read or made.
QByteArray userKey()
{
    if (sodium_init() < 0)
        return {};
    const QString path = keyFilePath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        // A key file of any other length gives no key and is left as it is.
        return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
    }
    // A file that exists but cannot be opened is not overwritten.
    if (file.exists())
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, 0);
    randombytes_buf(key.data(), size_t(key.size()));
    // A non-empty result counts as a failed write, and the fresh key is then not used.
    if (!WriteFileAtomically(path, key, true).isEmpty())
        return {};
    return key;
}

} // namespace

QByteArray Base64Encode(const QByteArray &data)
{
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, data.size() - i);
        uint32_t v = 0;
        for (qsizetype k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
        for (int k = 0; k < 4; ++k)
            out.append(k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=');
    }
    return out;
}

QByteArray Base64Decode(const QByteArray &text)
{
    QByteArray out;
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = base64Value(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // A byte is emitted whenever 8 bits are pending, and leftover bits at the end are
            // dropped. For example, "TQ==" gives T=19 and Q=16, 12 bits in all, and one byte 0x4D.
            out.append(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}

QString WrapCredential(const QString &text)
{
    return '{' + QString::fromLatin1(Base64Encode(UnicodeToAnsi(text))) + '}';
}

QString UnwrapCredential(const QString &text)
{
    // Text without both braces is returned as it is, so a plain stored value reads back unchanged.
    if (text.size() < 2 || !text.startsWith('{') || !text.endsWith('}'))
        return text;
    return AnsiToUnicode(Base64Decode(text.mid(1, text.size() - 2).toLatin1()));
}

QString JoinCredentials(const CredentialParts &parts)
{
    return parts.user + QStringLiteral("//") + parts.password + QStringLiteral("//") + parts.domain;
}

// The first two "//" separate the parts, and the rest is the domain. "u//p" gives an empty domain,
// and "u" gives only a user.
CredentialParts SplitCredentials(const QString &joined)
{
    CredentialParts parts;
    const qsizetype first = joined.indexOf(QStringLiteral("//"));
    if (first < 0) {
        parts.user = joined;
        return parts;
    }
    parts.user = joined.left(first);
    const QString rest = joined.mid(first + 2);
    const qsizetype second = rest.indexOf(QStringLiteral("//"));
    if (second < 0) {
        parts.password = rest;
        return parts;
    }
    parts.password = rest.left(second);
    parts.domain = rest.mid(second + 2);
    return parts;
}

QByteArray LoginText(const CredentialParts &parts, const QString &programName)
{
    // The program name goes inside the wrapping as a fourth "//" part.
    return "serverlogin:" + WrapCredential(JoinCredentials(parts) + QStringLiteral("//") + programName).toLatin1() + '\n';
}

bool IsProtectedCredential(const QString &stored)
{
    return stored.startsWith(kProtectedMarker);
}

std::optional<QString> ProtectCredential(const QString &plain)
{
    const QByteArray key = userKey();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    // The buffer holds the nonce, then the MAC and ciphertext that secretbox_easy writes. A 5-byte
    // password makes 24 + 16 + 5 = 45 bytes, which is 60 Base64 characters after the marker.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), 0);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
                              nonce, reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return kProtectedMarker + QString::fromLatin1(Base64Encode(sealed));
}

std::optional<QString> ReadCredential(const QString &stored)
{
    if (!IsProtectedCredential(stored))
        return UnwrapCredential(stored);
    const QByteArray sealed = Base64Decode(stored.mid(kProtectedMarker.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    const QByteArray key = userKey();
    // The size check comes before the subtraction below, so the message length never goes
    // negative.
    if (key.isEmpty() || sealed.size() < overhead)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - overhead, 0);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}
