#pragma once
// Station bus framing: request frames with their byte-sum checksum, and the parser that
// recognises, checks and strips a station's reply.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace Bus {
constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06, LF = 0x0A, CR = 0x0D, NAK = 0x15,
               SYN = 0x16, CAN = 0x18, SUB = 0x1A;
constexpr int MaxFrame = 255;       // the transmit buffer's limit
constexpr int MaxReceive = 8192;    // receive data of one request
}

// The frame for request text: SYN and SUB removed, LF appended, then with checksum
// STX SYN SYN text LF <hex sum> or without STX text LF; mode 1 appends CR.
QByteArray BuildRequestFrame(const QByteArray &text, int mode, bool checksum);

// Upper-case hexadecimal with at least four digits.
QByteArray ChecksumText(uint32_t sum);

// Four hex digits (either case) as a number; -1 when they are not four hex digits.
int ParseHexDigits(QByteArrayView digits);

// Where a parser log line goes: the log file only, with the memo line, or with the memo line
// only when WRITECHECK is on.
enum class LogTo { File, Memo, CheckMemo };

// Where the parser's lines go. A line of a place nobody reads (wanted says no) is not built.
class ParserLog
{
public:
    template <class Write>
    ParserLog(Write write, std::function<bool(LogTo)> wanted = {})
        : m_write(std::move(write)), m_wanted(std::move(wanted)) {}

    bool Wants(LogTo to) const { return !m_wanted || m_wanted(to); }
    void operator()(const QString &text, LogTo to) const { m_write(text, to); }

private:
    std::function<void(const QString &, LogTo)> m_write;
    std::function<bool(LogTo)> m_wanted;
};

// What the parser leaves for the request on the bus.
struct ReplyState
{
    QByteArray received;     // bytes since the frame was last written (D)
    QByteArray replyText;    // reply text not yet handed on
    int mode = 0;            // 0 one frame, 1 lines up to the prompt
    int retries = 0;         // NAKs and failed sums so far
    int32_t sumSigned = 0;   // totals for the log
    uint32_t sumUnsigned = 0;
};

// Accepted: the reply passed its check; Failed: complete with "<<CHECKSUM-ERROR>>" or
// "<<UNDEFINED>>"; Resend: the frame must be written again.
enum class ParseOutcome { Wait, PartReady, Accepted, Failed, Resend };

// Parses the receive data of the request on the bus.
ParseOutcome ParseBusReply(ReplyState &s, const ParserLog &log);

// Station bytes that come while no request is on the bus, as the memo shows them: a reply
// frame's envelope (ACK and the two bytes after it, SUB and the checksum digits after it) and
// the station's LF bytes are dropped, and ACK becomes LF, the start of a new entry. The bytes
// may come in any pieces.
class EchoFrameFilter
{
public:
    QByteArray Take(const QByteArray &bytes);

private:
    int m_headerLeft = 0;   // bytes after ACK still to drop
    int m_sumLeft = 0;      // checksum digits after SUB that may still come
};
