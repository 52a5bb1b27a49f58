/*
 * Reads a CR LF text file into memo text a bounded part at a time. Open resets the position and
 * the held CR. CheckLineLengths may scan the whole file and seeks back to its start. Each ReadPart
 * appends the decoded text of the next bytes. Every byte decodes to exactly one character through
 * a 256-entry table built once per code page. A CR at the end of one part waits in m_heldCr until
 * the next byte shows whether it begins a CR LF break.
 */
#include "TextFileReader.h"

#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr qint64 ScanPart = 1024 * 1024;   // bytes read at a time for the line length check

using CharTable = std::array<QChar, 256>;

// Both tables are function statics, built on first use. The ANSI one goes through AnsiToUnicode
// one byte at a time, so the reader decodes exactly as CodePage does.
const CharTable &TableOf(TextFileReader::CodePage codePage)
{
    static const CharTable ansi = [] {
        CharTable table{};
        for (int b = 0; b < 256; ++b)
            table.at(b) = AnsiToUnicode(QByteArray(1, char(b))).at(0);
        return table;
    }();
    static const CharTable oem = [] {
        CharTable table{};
        for (int b = 0; b < 256; ++b)
            table.at(b) = OemChar(char(b));
        return table;
    }();
    return codePage == TextFileReader::Oem ? oem : ansi;
}
} // namespace

// Closing first lets one reader be reopened on another file. The size is taken once here, so Left
// counts down from it and bytes added to the file later are never read.
QString TextFileReader::Open(const QString &fileName, CodePage codePage)
{
    m_file.close();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))   // parts large enough by themselves
        return ReadError();
    m_codePage = codePage;
    m_size = m_file.size();
    m_read = 0;
    m_heldCr = false;
    return {};
}

QString TextFileReader::ReadError() const
{
    return m_file.errorString() + QLatin1String(": ") + m_file.fileName();
}

QString TextFileReader::CheckLineLengths(qsizetype maxLength)
{
    qint64 line = 1;
    qint64 length = 0;     // of the line so far, a CR at its end counted
    bool endsInCr = false;
    const auto tooLong = [&] {
        return QStringLiteral("Line %1 too long (%2 characters, at most %3): %4")
            .arg(line).arg(length).arg(maxLength).arg(m_file.fileName());
    };
    if (!m_file.seek(0))
        return ReadError();
    QByteArray bytes(ScanPart, Qt::Uninitialized);
    for (qint64 n; (n = m_file.read(bytes.data(), ScanPart)) != 0;) {
        if (n < 0)
            return ReadError();
        const char *p = bytes.constData();
        const char *const end = p + n;
        while (p < end) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!lf) {
                length += end - p;
                // n is positive here, so end[-1] exists. The flag serves an LF that opens the next
                // part, where lf == p.
                endsInCr = end[-1] == '\r';
                break;
            }
            length += lf - p;
            if (lf > p ? lf[-1] == '\r' : endsInCr)
                --length;   // the CR of CR LF
            if (length > maxLength)
                return tooLong();
            ++line;
            length = 0;
            endsInCr = false;
            p = lf + 1;
        }
    }
    // The last line has no LF behind it, so it is checked only here.
    if (length > maxLength)
        return tooLong();
    // Leaves the file at byte 0 so that the first ReadPart starts at the beginning.
    if (!m_file.seek(0))
        return ReadError();
    return {};
}

// A short read means the file shrank since Open. Example with parts of 3 bytes of "ab\r\ncd": the
// first part gives "ab" and holds the CR. The second part meets the LF and writes '\n', then "cd".
QString TextFileReader::ReadPart(qint64 maxBytes, QString &text)
{
    const qint64 want = std::min(maxBytes, Left());
    m_bytes.resize(want);
    const qint64 n = want > 0 ? m_file.read(m_bytes.data(), want) : 0;
    if (n < 0)
        return ReadError();
    if (n < want)
        return QStringLiteral("File changed while being read: %1").arg(m_file.fileName());
    m_read += n;
    const CharTable &table = TableOf(m_codePage);
    const qsizetype start = text.size();
    text.resize(start + n + 1);   // a CR held from the part before may come out as itself
    QChar *const first = text.data() + start;
    QChar *out = first;
    for (const char c : std::as_const(m_bytes)) {
        if (m_heldCr) {
            m_heldCr = false;
            if (c == '\n') {
                *out++ = QLatin1Char('\n');
                continue;
            }
            *out++ = QLatin1Char('\r');
        }
        if (c == '\r')
            m_heldCr = true;
        else
            *out++ = table.at(static_cast<unsigned char>(c));
    }
    // At the end of the file, a held CR has no LF left to pair with and stays a character. The
    // final '\n' ends the last line and is dropped, so "x\r\n" reads as "x" and an empty file as
    // "". The out > first test keeps a call after the end from touching text read earlier.
    if (Left() == 0) {
        if (m_heldCr)
            *out++ = QLatin1Char('\r');
        m_heldCr = false;
        if (out > first && out[-1] == QLatin1Char('\n'))
            --out;
    }
    // out marks the end of the written characters; the spare room reserved above is cut off.
    text.truncate(out - text.constData());
    return {};
}
