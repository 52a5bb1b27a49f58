/*
 * Builds request frames for the station bus and checks station replies. A request's text is framed
 * with a byte-sum checksum in hex. ParseBusReply works on the bytes received since the frame was
 * last written, kept in ReplyState, and says whether to wait, hand on a part, accept, resend or
 * fail. Retries and checksum totals stay in that state across calls, so it must be fresh for each
 * request.
 */
#include "BusFrame.h"

#include "ServerLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

// Upper-case hexadecimal, at least four digits, appended without a temporary.
void AppendChecksum(QByteArray &to, uint32_t sum)
{
    char digits[8];
    int first = 8;
    do {
        digits[--first] = "0123456789ABCDEF"[sum & 0xF];
        sum >>= 4;
    } while (sum != 0 || first > 4);
    to.append(digits + first, 8 - first);
}

} // namespace

QByteArray ChecksumText(uint32_t sum)
{
    QByteArray text;
    AppendChecksum(text, sum);
    return text;
}

// Built in one buffer: a request costs one allocation here.
QByteArray BuildRequestFrame(const QByteArray &text, int mode, bool checksum)
{
    const QByteArrayView head = checksum ? QByteArrayView("\x02\x16\x16", 3) : QByteArrayView("\x02", 1);
    // The size covers the head, the unfiltered text and the LF; the truncate below drops what the
    // SYN and SUB removal left unused.
    QByteArray frame(head.size() + text.size() + 6, Qt::Uninitialized);
    char *out = std::copy(head.begin(), head.end(), frame.data());
    char *const body = out;
    out = std::remove_copy_if(text.begin(), text.end(), out, [](char c) { return c == Bus::SYN || c == Bus::SUB; });
    *out++ = Bus::LF;
    frame.truncate(out - frame.constData());
    if (checksum) {
        uint32_t sum = 0;
        // The sum covers the filtered text and its LF but not the head: text "AB" sums
        // 0x41+0x42+0x0A = 0x8D and gets "008D".
        for (const char *c = body; c != out; ++c)
            sum += uint8_t(*c);
        AppendChecksum(frame, sum);
    }
    if (mode == 1)
        frame.append(Bus::CR);
    return frame;
}

QByteArray EchoFrameFilter::Take(const QByteArray &bytes)
{
    QByteArray shown;
    shown.reserve(bytes.size());
    for (char c : bytes) {
        if (m_headerLeft > 0) {
            --m_headerLeft;
            continue;
        }
        if (m_sumLeft > 0) {
            --m_sumLeft;
            if (std::isxdigit(uint8_t(c)))
                continue;
            // A byte that is not a hex digit ends the skipped sum early and is then handled like
            // any other byte below.
            m_sumLeft = 0;
        }
        // Example: ACK, two bytes, "HI", SUB, "12AB" is shown as LF followed by "HI".
        if (c == Bus::ACK) {
            shown.append(Bus::LF);
            m_headerLeft = 2;
        } else if (c == Bus::SUB) {
            m_sumLeft = 4;
        } else if (c != Bus::LF) {
            shown.append(c);
        }
    }
    return shown;
}

int ParseHexDigits(QByteArrayView digits)
{
    if (digits.size() != 4)
        return -1;
    int value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + d;
    }
    return value;
}

namespace {

// "<head> <a> <b> <c>", the sums in hex as 32-bit numbers.
QString SumLine(const char *head, int64_t a, int64_t b, int64_t c)
{
    char line[48];
    // With an eight-byte head the longest line is 35 bytes, three blanks and eight hex digits
    // each; a negative value prints as its 32-bit two's complement.
    char *end = std::copy_n(head, std::strlen(head), line);
    for (const int64_t v : {a, b, c}) {
        *end++ = ' ';
        end = std::to_chars(end, std::end(line), uint32_t(v), 16).ptr;
    }
    return QString::fromLatin1(line, end - line);
}

// A NAK or a failed sum: resend, or give up after the third try.
ParseOutcome retryOrFail(ReplyState &s)
{
    ++s.retries;
    // The count includes this failure, so the first two NAKs or bad sums give Resend and the third
    // gives Failed.
    if (s.retries > 2) {
        s.replyText = "<<CHECKSUM-ERROR>>";
        return ParseOutcome::Failed;
    }
    return ParseOutcome::Resend;
}

void addSums(ReplyState &s, QByteArrayView bytes, int32_t &sig, uint32_t &uns)
{
    // sig and uns return this call's sums, while the totals in s keep adding up over every part
    // and the final frame of the request.
    sig = 0;
    uns = 0;
    for (char c : bytes) {
        sig += int8_t(c);
        uns += uint8_t(c);
    }
    s.sumSigned += sig;
    s.sumUnsigned += uns;
}

} // namespace

ParseOutcome ParseBusReply(ReplyState &s, const ParserLog &log)
{
    QByteArray &d = s.received;
    const qsizetype n = d.size();
    if (n == 0)
        return ParseOutcome::Wait;

    if (d.at(0) == Bus::NAK) {
        log("NAK from ULAN", LogTo::Memo);
        // The NAK is left in received; WriteRequestFrame clears it when the Resend is acted on.
        return retryOrFail(s);
    }
    if (d.at(0) != Bus::ACK) {
        // Often the request echoed: a password in it stays out of the log.
        log(QString("UNDEFINED from ULAN -> %1").arg(ShownCommand(d)), LogTo::Memo);
        s.replyText = "<<UNDEFINED>>";
        d.clear();
        return ParseOutcome::Failed;
    }

    const qsizetype p = d.indexOf(Bus::SUB) + 1;   // 1-based, 0 when none
    // Mode 0 is complete once four sum digits follow SUB; mode 1 needs at least nine bytes after
    // SUB, the last one the prompt '>'. For ACK x y "OK" SUB, p is 6 and mode 0 needs n >= 10.
    const bool complete = p > 0 && ((s.mode == 0 && n >= p + 4)
                                    || (s.mode == 1 && n >= p + 9 && d.back() == '>'));
    if (!complete) {
        if (s.mode == 1 && p == 0) {
            const qsizetype q = d.lastIndexOf(Bus::LF) + 1;
            // q is the length up to the last LF, so above 3 at least one full line lies past ACK
            // and its two bytes. Those three stay in front so the next call still finds ACK first.
            if (q > 3) {
                const QByteArray part = d.mid(3, q - 3);
                s.replyText += part;
                d.remove(3, q - 3);
                int32_t sig;
                uint32_t uns;
                addSums(s, part, sig, uns);
                return ParseOutcome::PartReady;
            }
        }
        return ParseOutcome::Wait;
    }

    int32_t sig;
    uint32_t uns;
    const QByteArrayView all(d);
    // The sums run over ACK, its two bytes, the text and SUB; either sum, taken modulo 65536, may
    // match the four digits, and mode 1 is accepted without any comparison.
    addSums(s, all.first(p), sig, uns);
    sig %= 65536;
    uns %= 65536;
    const int r = ParseHexDigits(all.sliced(p, 4));
    if (s.mode == 1 || (r >= 0 && (r == int(uns) || r == sig))) {
        // The text between the two bytes after ACK and SUB; none when SUB is one of them.
        const QByteArrayView text = p > 4 ? all.sliced(3, p - 4) : QByteArrayView(), after = all.sliced(p + 4);
        s.replyText.reserve(s.replyText.size() + text.size() + after.size());
        s.replyText.append(text).append(after);
        if (log.Wants(LogTo::CheckMemo))
            log(SumLine("SUM OK :", r, s.sumSigned, s.sumUnsigned), LogTo::CheckMemo);
        return ParseOutcome::Accepted;
    }
    log(SumLine("SUM ERR:", r, sig, uns), LogTo::Memo);
    return retryOrFail(s);
}
