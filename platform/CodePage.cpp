/*
 * Converts between Unicode and two single-byte code pages. Each code page is described only by the
 * characters of its bytes 0x80 to 0xFF, since lower bytes map to themselves. Decoding looks each
 * byte up in that table. Encoding looks each character up in a reverse hash map built once per
 * table, and writes '?' for a character the map lacks. One encoder serves both QByteArray and
 * std::string. Built on these are an OEM-to-ANSI byte translation through a precomputed 256-byte
 * table, an atomic file write through QSaveFile, and a size-capped ANSI file read.
 */
#include "CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

namespace {

using HighHalf = std::array<char16_t, 128>;

// Entry b - 0x80 is the character of byte b.
constexpr HighHalf kOem850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The 32 listed characters cover bytes 0x80 to 0x9F. Every later byte maps to the character of the
// same number.
constexpr HighHalf makeAnsi()
{
    HighHalf t{};
    constexpr char16_t low[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        t[i] = low[i];
    for (int i = 32; i < 128; ++i)
        t[i] = char16_t(0x80 + i);   // 0xA0..0xFF equal Latin-1
    return t;
}
constexpr HighHalf kAnsi1252 = makeAnsi();

// Exactly one character per byte, so the result has bytes.size() characters and no byte is
// rejected.
QString decode(const QByteArray &bytes, const HighHalf &table)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
    return out;
}

// emplace keeps the first entry, so if a character appeared twice, its lower byte would win.
std::unordered_map<char16_t, char> reverseOf(const HighHalf &table)
{
    std::unordered_map<char16_t, char> map;
    for (int i = 0; i < 128; ++i)
        map.emplace(table[i], char(0x80 + i));
    return map;
}

// At most one byte a character: written in place, cut to length at the end.
template <typename Bytes>
void encodeTo(Bytes &out, QStringView text, const HighHalf &table)
{
    // The table is recognised by its address: only kOem850 itself selects the OEM map, and any
    // other table gets the ANSI one.
    static const std::unordered_map<char16_t, char> oem = reverseOf(kOem850), ansi = reverseOf(kAnsi1252);
    const auto &map = &table == &kOem850 ? oem : ansi;
    // Room for one byte per UTF-16 unit; no character ever needs more.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *dst = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            *dst++ = char(u);
            continue;
        }
        // A character beyond 16 bits has no place either and becomes one '?'.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // Example: "A" followed by a surrogate pair gives "A?", two bytes for three UTF-16 units.
        const auto it = map.find(u);
        *dst++ = it == map.end() ? '?' : it->second;
    }
    // Cuts off the room that skipped low surrogates left unused.
    out.resize(size_t(dst - out.data()));
}

QByteArray encode(const QString &text, const HighHalf &table)
{
    QByteArray out;
    encodeTo(out, text, table);
    return out;
}

} // namespace

QString OemToUnicode(const QByteArray &bytes) { return decode(bytes, kOem850); }
QByteArray UnicodeToOem(const QString &text) { return encode(text, kOem850); }
QString AnsiToUnicode(const QByteArray &bytes) { return decode(bytes, kAnsi1252); }
QByteArray UnicodeToAnsi(const QString &text) { return encode(text, kAnsi1252); }

const char16_t *const OemHighHalf = kOem850.data();

void AppendAnsi(std::string &out, QStringView text)
{
    encodeTo(out, text, kAnsi1252);
}

// Each OEM byte goes to the character OemChar gives for it and back to the ANSI byte for that
// character, or '?'. The 256 results are computed once, so each append is a plain lookup per byte.
void AppendOemAsAnsi(std::string &out, QByteArrayView bytes)
{
    static const std::array<char, 256> toAnsi = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = OemChar(char(b)).unicode();
            std::string one;
            encodeTo(one, QStringView(&c, 1), kAnsi1252);
            // A single character always encodes to exactly one byte, so at(0) exists.
            t[b] = one.at(0);
        }
        return t;
    }();
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char *dst = out.data() + start;
    for (const char c : bytes)
        *dst++ = toAnsi[static_cast<unsigned char>(c)];
}

// QSaveFile replaces the target only on commit. A failed open, short write or commit leaves the
// old file in place, cancels the temporary one and returns the reason. Success returns an empty
// string, and an empty array writes an empty file.
QString WriteFileAtomically(const QString &fileName, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(fileName);
    // Unbuffered, each write reaches the file at once: one that lands in part sets no error, and
    // writing the rest gives the system's reason (a full disk) instead of "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 written = 0;
    // A write may take fewer bytes than asked; the loop continues from there and stops on 0 or an
    // error.
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size() && file.commit())
        return {};
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
}

// Throws with the file name and reason instead of returning them.
void WriteAnsiFile(const QString &fileName, const QString &text)
{
    const QString reason = WriteFileAtomically(fileName, UnicodeToAnsi(text));
    if (!reason.isEmpty())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(fileName, reason).toStdString());
}

// fail always throws, so each line after a failed check runs only when that check passed. A file
// of exactly maxBytes is still read.
QString ReadAnsiFile(const QString &fileName, qint64 maxBytes)
{
    QFile file(fileName);
    const auto fail = [&](const QString &reason) {
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(fileName, reason).toStdString());
    };
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    if (file.size() > maxBytes)
        fail(QStringLiteral("file too large"));
    // What the file holds: a read of the whole cap would allocate it for every file.
    const QByteArray bytes = file.read(std::min(file.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    return AnsiToUnicode(bytes);
}
