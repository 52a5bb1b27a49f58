#pragma once
// Frames on the TCP link to the LAN server: requests and control frames the client writes, and
// the reply frames it reads (text up to SUB, lines separated by CR LF).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace Ctl {
constexpr char16_t STX = 0x02, ETX = 0x03, LF = 0x0A, CR = 0x0D, CAN = 0x18, SUB = 0x1A;
}

// A queued command: Flag 0 (one reply frame) ends in LF; Flag 1 (lines up to the prompt) in
// CR SUB, or CR LF for the network COM servers (mode 1).
QString RequestFrame(const QString &text, uint8_t flag, int mode);
QString PeriodicFrame(const QString &text);   // always LF
inline const QByteArray AbortFrame("\x03\x18\x1a", 3);
inline const QByteArray ServerSettingsFrame("\x03S\x1a", 3);

// The lines of one reply frame: a leading CR LF gives an empty first line, a final one no empty last line.
QStringList SplitReplyLines(const QString &frame);
// The server's answer for a request it gave up ("<<TIMEOUT>>"), could not take ("<<QUEUE FULL>>") or
// ended on a reply it could not read ("<<UNDEFINED>>", "<<CHECKSUM-ERROR>>"): no prompt follows it.
bool IsRequestGivenUp(const QStringList &lines);
// Flag 0 replies are one frame; Flag 1 replies end with the station's prompt or the server's give-up.
bool IsReplyComplete(const QStringList &lines, uint8_t flag);
// Nothing but the station's prompt (and empty lines): what a bare CR is answered with.
bool IsPromptAlone(const QStringList &lines);
// The hint of a credential request ("<< **hint >>"), or nothing for an ordinary reply.
std::optional<QString> CredentialRequestHint(const QString &frame);
