/*
 * Checks the bus framing functions against hand-built byte strings. BuildRequestFrame wraps a
 * request, ParseHexDigits reads the four sum digits, and ParseBusReply is driven through a
 * ReplyState whose received buffer grows batch by batch. EchoFrameFilter strips reply envelopes
 * from shown output. The helpers sumOf and reply build mode-0 replies with correct sums, and feed
 * replays bytes either whole or one at a time, so each reply case is checked for both deliveries.
 * feed and the multi-line test move replyText out after each PartReady; the text left after a
 * final outcome is the reply or an error marker.
 */
#include "BusFrame.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Adds the bytes as unsigned or as signed chars and keeps the low 16 bits as four upper-case hex
// digits. For reply("OK") the head 06 41 31 4F 4B 1A adds to 300, giving "012C". A byte 0xF8
// counts 248 unsigned but -8 signed.
QByteArray sumOf(const QByteArray &bytes, bool asSigned = false)
{
    int32_t s = 0;
    for (char c : bytes)
        s += asSigned ? int32_t(int8_t(c)) : int32_t(uint8_t(c));
    return QByteArray::number(s & 0xFFFF, 16).toUpper().rightJustified(4, '0');
}

// A mode-0 reply: ACK, two bytes, the text, SUB and the station's sum.
QByteArray reply(const QByteArray &text)
{
    const QByteArray head = QByteArray("\x06" "A1") + text + '\x1a';
    return head + sumOf(head);
}

// outcome is the last one ParseBusReply returned, text all reply text taken out, and log every
// line passed to the log callback.
struct Parsed
{
    ParseOutcome outcome;
    QByteArray text;
    QStringList log;
};

// Feeds the bytes whole or one at a time, as the serial line may deliver them.
Parsed feed(const QByteArray &bytes, int mode, bool byteByByte, int retries = 0)
{
    ReplyState s;
    s.mode = mode;
    s.retries = retries;
    // Starts at Wait, so an input that never reaches an outcome reports Wait.
    Parsed p{ParseOutcome::Wait, {}, {}};
    const auto log = [&](const QString &t, LogTo) { p.log << t; };
    const qsizetype step = byteByByte ? 1 : bytes.size();
    for (qsizetype i = 0; i < bytes.size(); i += step) {
        s.received += bytes.mid(i, step);
        p.outcome = ParseBusReply(s, log);
        // After PartReady the ready part is moved out, so the next call starts with an empty
        // replyText.
        if (p.outcome == ParseOutcome::PartReady)
            p.text += std::exchange(s.replyText, {});
        // Any final outcome stops feeding. Bytewise, the bytes after a complete reply are never
        // fed, which is why the bytewise text in the trailing-bytes case lacks the CR LF.
        if (p.outcome != ParseOutcome::Wait && p.outcome != ParseOutcome::PartReady)
            break;
    }
    p.text += s.replyText;
    return p;
}

} // namespace

TEST(BusFrame, RequestFrames)
{
    struct Case { QByteArray text; int mode; bool checksum; QByteArray frame; };
    // With a checksum the frame gets the three leading bytes and four digits that sum only the
    // text and its LF: "VER\n" is 86+69+82+10 = 247, "00F7". Mode 1 appends CR. Bytes 0x16 and
    // 0x1a in the text are dropped before summing. The sum is not cut to 16 bits: 300×255+10 =
    // 76510 gives the five digits 12ADE.
    const std::vector<Case> cases = {
        {"VER", 0, true, QByteArray("\x02\x16\x16" "VER\n00F7")},
        {"VER", 1, true, QByteArray("\x02\x16\x16" "VER\n00F7\r")},
        {"VER", 0, false, QByteArray("\x02" "VER\n")},
        {"VER", 1, false, QByteArray("\x02" "VER\n\r")},
        {"\x02whoami", 0, true, QByteArray("\x02\x16\x16\x02" "whoami\n0291")},
        {"", 1, true, QByteArray("\x02\x16\x16\n000A\r")},
        {"V\x16" "E\x1aR", 0, true, QByteArray("\x02\x16\x16" "VER\n00F7")},
        {QByteArray(300, '\xff'), 0, true, QByteArray("\x02\x16\x16") + QByteArray(300, '\xff') + "\n12ADE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildRequestFrame(c.text, c.mode, c.checksum), c.frame) << c.text.toStdString();
}

TEST(BusFrame, HexDigits)
{
    // Exactly four hex digits, in either case, give their value; any other byte or any other
    // length gives -1.
    EXPECT_EQ(ParseHexDigits("00F7"), 0xF7);
    EXPECT_EQ(ParseHexDigits("a1b2"), 0xA1B2);
    EXPECT_EQ(ParseHexDigits("00G7"), -1);
    EXPECT_EQ(ParseHexDigits("-001"), -1);
    EXPECT_EQ(ParseHexDigits("12"), -1);
}

TEST(BusFrame, OneFrameRepliesWholeAndByteByByte)
{
    const QByteArray high = QByteArray("Temp 21") + char(0xF8) + "C";   // a degree sign in OEM
    const QByteArray signedHead = QByteArray("\x06" "A1") + high + '\x1a';
    const QByteArray lowerHead = QByteArray("\x06" "A1OK\x1a");
    struct Case { const char *name; QByteArray bytes; ParseOutcome outcome; QByteArray text; };
    // On Accepted, the text is what lies between the two bytes after ACK and the SUB. A sum that
    // counts the high byte as signed is accepted as well as the unsigned one, and lower-case
    // digits are read. A wrong or non-hex sum and a NAK ask for a resend, an echoed request frame
    // fails with the undefined marker, and only two digits keep waiting. In the last two cases
    // "\x06A\x1a" adds to 97 = 0x61 and "\x06\x1a" to 32 = 0x20, both with empty text.
    const std::vector<Case> cases = {
        {"unsigned sum", reply("OK"), ParseOutcome::Accepted, "OK"},
        {"lines", reply("a\r\nb"), ParseOutcome::Accepted, "a\r\nb"},
        {"signed sum only", signedHead + sumOf(signedHead, true), ParseOutcome::Accepted, high},
        {"unsigned with high byte", signedHead + sumOf(signedHead), ParseOutcome::Accepted, high},
        {"lower-case digits", lowerHead + sumOf(lowerHead).toLower(), ParseOutcome::Accepted, "OK"},
        {"wrong sum", QByteArray("\x06" "A1OK\x1a" "0000"), ParseOutcome::Resend, ""},
        {"not hex", QByteArray("\x06" "A1OK\x1a" "zz!x"), ParseOutcome::Resend, ""},
        {"NAK", QByteArray("\x15"), ParseOutcome::Resend, ""},
        {"echo", QByteArray("\x02\x16\x16" "VER\n00F7"), ParseOutcome::Failed, "<<UNDEFINED>>"},
        {"no digits yet", QByteArray("\x06" "A1OK\x1a" "01"), ParseOutcome::Wait, ""},
        {"SUB among the two bytes", QByteArray("\x06" "A\x1a" "0061"), ParseOutcome::Accepted, ""},
        {"SUB right after ACK", QByteArray("\x06\x1a" "0020"), ParseOutcome::Accepted, ""},
    };
    for (const Case &c : cases)
        for (bool bytewise : {false, true}) {
            const Parsed p = feed(c.bytes, 0, bytewise);
            EXPECT_EQ(p.outcome, c.outcome) << c.name << (bytewise ? " bytewise" : "");
            EXPECT_EQ(p.text, c.text) << c.name;
        }
}

TEST(BusFrame, BytesAfterTheDigitsInTheSameBatchBelongToTheReply)
{
    // Fed whole, the CR LF arriving in the same batch as the digits is appended to the text; fed
    // bytewise, feed stops at Accepted before it arrives.
    EXPECT_EQ(feed(reply("OK") + "\r\n", 0, false).text, "OK\r\n");
    EXPECT_EQ(feed(reply("OK") + "\r\n", 0, true).text, "OK");
}

TEST(BusFrame, ThirdFailureGivesChecksumError)
{
    // retries counts earlier failures. With 1 a bad sum still gives Resend; with 2 it fails with
    // the checksum marker, and its log line begins with the station's sum, 0. A NAK on the third
    // try ends the same way but logs only the NAK line.
    const QByteArray bad("\x06" "A1OK\x1a" "0000");
    EXPECT_EQ(feed(bad, 0, false, 1).outcome, ParseOutcome::Resend);
    const Parsed third = feed(bad, 0, false, 2);
    EXPECT_EQ(third.outcome, ParseOutcome::Failed);
    EXPECT_EQ(third.text, "<<CHECKSUM-ERROR>>");
    EXPECT_TRUE(third.log.at(0).startsWith("SUM ERR: 0 "));
    const Parsed nak = feed("\x15", 0, false, 2);
    EXPECT_EQ(nak.text, "<<CHECKSUM-ERROR>>");
    EXPECT_EQ(nak.log, QStringList{"NAK from ULAN"});
}

// The sum lines give the station's sum and the two sums of the bytes in hex, a negative one in 32 bits.
TEST(BusFrame, SumLinesShowTheSumsInHex)
{
    // Unsigned, 6+65+49+128+128+26 = 402, hex 192. Signed, the two 0x80 bytes count -128 each,
    // giving -110, shown in 32 bits as ffffff92. Non-hex digits show as ffffffff, the -1 that
    // ParseHexDigits gives.
    const QByteArray head("\x06" "A1\x80\x80\x1a");
    EXPECT_EQ(feed(head + sumOf(head), 0, false).log, QStringList{"SUM OK : 192 ffffff92 192"});
    EXPECT_EQ(feed(head + "zz!x", 0, false).log, QStringList{"SUM ERR: ffffffff ffffff92 192"});
}

TEST(BusFrame, MultiLineRepliesStreamInPartsEndingAtTheLastLf)
{
    // In mode 1 the XXXX after SUB is not checked as a sum. SUB and those four bytes leave the
    // text, while the CR LF and the prompt stay. Batches are 9 bytes or 1 byte.
    const QByteArray bytes = QByteArray("\x06" "00line1\r\nline2\r\nlast\x1a" "XXXX\r\nA1>");
    for (bool bytewise : {false, true}) {
        ReplyState s;
        s.mode = 1;
        QList<QByteArray> parts;
        ParseOutcome last = ParseOutcome::Wait;
        const qsizetype step = bytewise ? 1 : 9;
        for (qsizetype i = 0; i < bytes.size(); i += step) {
            s.received += bytes.mid(i, step);
            last = ParseBusReply(s, [](const QString &, LogTo) {});
            if (last == ParseOutcome::PartReady || last == ParseOutcome::Accepted)
                parts << std::exchange(s.replyText, {});
        }
        EXPECT_EQ(last, ParseOutcome::Accepted);
        EXPECT_EQ(parts.join(), QByteArray("line1\r\nline2\r\nlast\r\nA1>"));
        // Parts are cut at an LF, so each one but the last ends with one. At least two parts show
        // that text is handed on before the prompt arrives.
        EXPECT_GE(parts.size(), 2);
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            EXPECT_TRUE(parts.at(i).endsWith('\n')) << parts.at(i).toStdString();
    }
}

TEST(BusFrame, MultiLineNeedsThePromptAsLastByte)
{
    const QByteArray head("\x06" "00x\x1a" "XXXX");
    // Mode 1 accepts only once '>' is the last byte received. A trailing space keeps it waiting,
    // while "B11>" ends the reply and stays in its text.
    EXPECT_EQ(feed(head + "\r\nA1> ", 1, false).outcome, ParseOutcome::Wait);
    EXPECT_EQ(feed(head + "\r\nA>", 1, false).outcome, ParseOutcome::Wait);   // trailer too short
    const Parsed p = feed(head + "\r\nB11>", 1, false);
    EXPECT_EQ(p.outcome, ParseOutcome::Accepted);
    EXPECT_EQ(p.text, "x\r\nB11>");
}

TEST(EchoFrameFilter, DropsAReplyFramesEnvelopeAndLineFeedsInWhateverPiecesTheyCome)
{
    struct Case { std::vector<QByteArray> pieces; QByteArray shown; };
    // Take returns what to show of each piece. ACK becomes LF, and the two bytes after it, the SUB
    // and the sum's hex digits are dropped, even when split across pieces. Elsewhere LF bytes are
    // dropped while CR stays. In the fourth case the 7 is taken as a digit, and the z, not hex, is
    // shown again.
    const std::vector<Case> cases = {
        {{reply("A1: 1,5 [ZENTRALE]")}, "\nA1: 1,5 [ZENTRALE]"},
        {{"\x06" "0", "0R7222", " V3.12\x1a" "0", "51B"}, "\nR7222 V3.12"},
        // A multi-line reply: the prompt after the sum stays.
        {{"\x06" "00line 1\r\nline 2\x1a" "0A1F\r\nA1>"}, "\nline 1\rline 2\rA1>"},
        // Fewer than four digits after SUB: what follows is text again.
        {{"\x06" "00x\x1a" "7z"}, "\nxz"},
        // Plain station output keeps all but its LF bytes.
        {{"A1: lo", "gin\r\nA1>"}, "A1: login\rA1>"},
        {{"abc\ndef\r"}, "abcdef\r"},
    };
    for (const Case &c : cases) {
        // A fresh filter for each case, since the second case shows it carries state from one
        // piece to the next.
        EchoFrameFilter filter;
        QByteArray shown;
        for (const QByteArray &piece : c.pieces)
            shown += filter.Take(piece);
        EXPECT_EQ(shown, c.shown) << c.pieces.front().toStdString();
    }
}
