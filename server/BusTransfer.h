#pragma once
// The request on the bus: its frame, the bytes received for it, retries, cancel and the bus
// timeout. The serial reader thread hands received bytes in; replies leave as queued signals
// that carry the serial number of their request, so a reply of a request given up is dropped.
//
// Threads: m_mutex guards the request, the receive data and the reply text; it is held for the
// whole of each call below, which may write to the port and the log. Lock order: this
// m_mutex, then the port's write lock (TRS232Main), then the log file's lock (LogFile); the
// modem's lock (TRS232Modem) is never taken while m_mutex is held. No callback and no signal
// runs while m_mutex is held: Receive hands replies and idle bytes on after releasing it.

#include "BusFrame.h"
#include "RequestQueue.h"
#include "ServerLog.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class TRS232Main;

enum ServerState { Dumm, Idle, ULANWait, ULANTOut, ULANAbgl, ULANCan, ModDial, ModCon, ModDC };
QString StateName(ServerState state);

struct ReplyChunk
{
    uint64_t serial = 0;
    int kind = 0;
    quint64 connection = 0;
    bool firstPart = false;
    bool complete = false;
    QByteArray text;
};

struct BusStatus
{
    ServerState state = Dumm;
    int64_t framesWritten = 0;   // counted for as long as the server runs
    int64_t timeouts = 0;
    int64_t lastActivity = 0;
    bool ready = true;
};

class BusTransfer : public QObject
{
    Q_OBJECT
public:
    BusTransfer(TRS232Main &port, ServerLog &log, QObject *parent = nullptr);

    // Main thread.
    bool IsReady() const;
    // Frames the request and writes it; false (nothing written) when the frame would pass
    // the bus's 255 bytes.
    bool Start(const Request &request, bool checksum);
    // The reply chunk belongs to the request on the bus; a complete one frees the bus.
    bool Accept(const ReplyChunk &chunk);
    void Cancel();
    // Gives the request up after timeoutMs without bus activity; true when it did.
    bool CheckTimeout(int timeoutMs);
    // After a request was given up the next waits until the line has been quiet for QuietGapMs
    // (at most MaxSettleMs), so a late reply is not taken for the next request's: the time left.
    static constexpr int QuietGapMs = 300;
    static constexpr int MaxSettleMs = 2000;
    int64_t QuietTimeLeft() const;
    // Reader thread: the bytes that come while no request is on the bus (the modem looks
    // for a ring in them). Set before the port opens.
    std::function<void(const QByteArray &)> OnIdleBytes;
    BusStatus Status() const;
    // The server state is set here and nowhere else: by the bus events above, and by these
    // events from outside the bus.
    void LineOpened();                    // Idle
    void LineLost();                      // Dumm
    // The modem dials (ModDial), connects (ModCon) or loses the connection (ModDC); what was
    // received before a connection change is dropped.
    void ModemState(ServerState state);
    // Baud search (ULANAbgl while it runs): bytes received without a request are captured in
    // upper case.
    void SetCapture(bool on);
    QByteArray TakeCapture();

    // Serial reader thread: the port has count bytes waiting.
    void Receive(int count);

signals:
    void ReplyReady(const ReplyChunk &chunk);
    void TerminalEcho(const QByteArray &bytes);

private:
    struct Current
    {
        uint64_t serial = 0;
        int kind = 0;
        quint64 connection = 0;
        QByteArray frame;
        bool firstPart = false;
        bool replyDone = false;   // complete: later bytes go to the terminal
        bool ready = true;        // the next request may go
        int64_t writeTime = 0;
    };
    void WriteRequestFrame();
    std::optional<ReplyChunk> Take(int count, QByteArray &idle);
    ReplyChunk Finish(QByteArray text, bool complete);

    TRS232Main &m_port;
    ServerLog &m_log;
    mutable std::mutex m_mutex;
    Current m_cur;
    ReplyState m_reply;
    uint64_t m_serial = 0;
    ServerState m_state = Dumm;
    int64_t m_framesWritten = 0;
    int64_t m_timeouts = 0;
    int64_t m_lastActivity = 0;
    bool m_settling = false;     // a request was given up; the line may still carry its reply
    int64_t m_givenUpAt = 0;
    bool m_capturing = false;
    QByteArray m_capture;
    ReadComLine m_readCom;         // the received bytes as the log shows them
};

Q_DECLARE_METATYPE(ReplyChunk)
