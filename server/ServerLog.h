#pragma once
// The server's log: "<time> ->text" lines in "DULANIP.LOG" while logging is on, a memo copy of
// the lines that ask for one, and the bus-traffic lines. The file is written buffered: a short
// timer after the first waiting line, at close, and before an abort. Main thread only.

#include "BusFrame.h"
#include "LogFile.h"
#include "PasswordMask.h"

#include <QObject>
#include <QTimer>
#include <optional>

// Past this the log file becomes the old one ("DULANIP.OLD") and a new log begins.
constexpr qint64 MaxLogBytes = qint64(64) * 1024 * 1024;

// What one log line quotes at most of a request, a frame or received bytes; the rest is
// counted. With it every line stays under about 1.1 KB.
constexpr int MaxQuoted = 1024;

// Command bytes as a log or the memo may show them: SYN and SUB taken out as the bus framing
// does, station passwords cut off, at most MaxQuoted characters.
QString ShownCommand(const QByteArray &bytes);

// Bytes received from the station as the log shows them: a password cut from the station's
// text, which begins after ACK and its two bytes and after SUB and its digits.
class ReceivedTextFilter
{
public:
    // What of the bytes may be shown, in OEM bytes, appended to `shown`.
    void TakeOem(QByteArrayView bytes, std::string &shown);

private:
    PasswordFilter m_filter;
    int m_headerLeft = 0;   // bytes after ACK still to come
    int m_sumLeft = 0;      // digits after SUB that may still come
};

class ServerLog;

// Each batch of bytes received for the request on the bus, as one "READCOM: <count>/<bytes>"
// line, with a password cut from the station's text in whatever batches it comes. The bytes are
// looked at only when the line goes to a log that is on.
class ReadComLine
{
public:
    // count: the bytes received; bytes: what of them is taken (up to a zero byte).
    void Write(ServerLog &log, qsizetype count, QByteArrayView bytes);
    void Reset();                   // a new request

private:
    ReceivedTextFilter m_filter;
    std::string m_shown;            // what of them is shown, kept for its room
};

class ServerLog : public QObject
{
    Q_OBJECT
public:
    explicit ServerLog(QObject *parent = nullptr);

    static constexpr int FlushDelayMs = 200;

    LogFile &File() { return m_file; }
    void SetProtokoll(bool on);              // the start value of PROTOKOLL
    void SetBusTraffic(bool on);             // menu "Protokoll (OXA-LAN)"
    void SetMemoCopy(bool on);               // menu "Protokoll (Server/Client)"
    void SetWriteCheck(bool on) { m_writeCheck = on; }

    // Whether a line would be read: the file is on, or it goes to the memo. Lines that cost
    // something to build are built only then.
    bool Wants(bool toMemo) const { return toMemo || m_memoCopy || m_file.Enabled(); }
    bool Wants(LogTo to) const { return Wants(ToMemo(to)); }
    // A log line; with toMemo (or the memo-copy switch on) also "<time> <text>" in the memo.
    void Message(const QString &text, bool toMemo);
    void Message(const QString &text, LogTo to);
    void FileOnly(const QString &text);
    // "CR LF <name> <tick>text" with the bus-traffic switch on.
    bool WantsBusTraffic() const { return m_traffic; }
    void BusTrafficLine(const QString &name, const QByteArray &text);
    // A line for the file alone, built straight in its buffer (see LogFile::BeginLine).
    std::string *BeginFileLine() { return m_file.BeginLine(); }
    void EndFileLine();
    // What waits is written now.
    void Flush() { m_file.Flush(); }

signals:
    void MemoLine(const QString &line);

private:
    friend class LogLine;
    bool ToMemo(LogTo to) const { return to == LogTo::Memo || (to == LogTo::CheckMemo && m_writeCheck); }
    void EnableFile(bool on);
    void Write(const QString &text);

    LogFile m_file;
    QTimer m_flushTimer;
    bool m_traffic = false;
    bool m_memoCopy = false;
    bool m_writeCheck = false;
};

// One log line built in pieces, sent at the end of its statement. While the file alone reads it,
// the pieces go straight into the file's buffer as Windows-1252 bytes; when the memo reads it too,
// it is built as text and goes out as Message sends it. Nothing is built while nobody reads it.
class LogLine
{
public:
    LogLine(ServerLog &log, LogTo to);
    ~LogLine();
    LogLine(const LogLine &) = delete;
    LogLine &operator=(const LogLine &) = delete;

    LogLine &operator<<(const char *fixed);   // ASCII
    LogLine &operator<<(QStringView text);
    LogLine &operator<<(qint64 number);
    struct Command { QByteArrayView bytes; };   // as ShownCommand shows them
    LogLine &operator<<(Command command);

private:
    ServerLog &m_log;
    bool m_toMemo;
    std::string *m_bytes = nullptr;  // the file's buffer, while the file alone reads the line
    std::optional<QString> m_text;   // the line, while the memo reads it
};
