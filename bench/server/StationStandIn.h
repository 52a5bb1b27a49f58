#pragma once
// A station on a pseudo-terminal for measuring: answers every request frame with one fixed reply,
// either at once or paced as a serial line of the given baud rate would carry the bytes (ten
// bits a byte, the request's own time on the wire first). Runs a thread of its own.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

class StationStandIn
{
public:
    explicit StationStandIn(int replyTextBytes = 32);
    ~StationStandIn();
    StationStandIn(const StationStandIn &) = delete;
    StationStandIn &operator=(const StationStandIn &) = delete;

    QString SlavePath() const { return m_slavePath; }
    // 0: the reply goes out whole as soon as the frame is in.
    void SetBaud(int baud) { m_baud = baud; }
    long Frames() const { return m_frames; }
    // The bytes a one-frame request of this text and its reply put on the wire.
    int WireBytes(const QByteArray &requestText) const;

    // The reply to a request frame: ACK "A1" text SUB sum, and for a multi-line request the
    // prompt line after it.
    static QByteArray Reply(const QByteArray &text, bool multiLine);
    // Takes one request frame off the front of input: its length, 0 while it is not whole.
    // Bytes before a frame's STX are dropped.
    static qsizetype TakeFrame(QByteArray &input, bool &multiLine);

private:
    void Run();
    void Send(const QByteArray &bytes, long long requestStartNs, qsizetype requestBytes);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_replyText;
    std::atomic<int> m_baud{0};
    std::atomic<long> m_frames{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
