#pragma once
// The request on the bus: its frame, the bytes received for it, retries, cancel and the bus
// timeout. The port hands received bytes in; replies leave through ReplyReady, each once the
// request's state is settled, so a receiver may start the next request at once.

#include "BusFrame.h"
#include "ClockTimer.h"
#include "RequestQueue.h"
#include "ServerLog.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class TRS232Main;

enum ServerState { Dumm, Idle, ULANWait, ULANTOut, ULANAbgl, ULANCan, ModDial, ModCon, ModDC };
QString StateName(ServerState state);

struct ReplyChunk
{
    uint64_t serial = 0;             // of the request it answers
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

    static constexpr const char *TimeoutText = "<<TIMEOUT>>";

    bool IsReady() const { return m_cur.ready; }
    // Frames the request and writes it; false (nothing written) when the frame would pass
    // the bus's 255 bytes.
    bool Start(const Request &request, bool checksum);
    void Cancel();
    // A bus timeout after timeoutMs without bus activity, and the request it gave up, if one
    // was still unanswered: the TimeoutText its asker is told.
    struct Timeout
    {
        bool happened = false;
        std::optional<ReplyChunk> unanswered;
    };
    Timeout CheckTimeout(int timeoutMs);
    // After a request was given up, or its reply cut off (past the receive limit, or not a reply),
    // the next waits until the line has been quiet for QuietGapMs (at most MaxSettleMs), so the
    // rest of what the station sends is not taken for the next request's reply: the time left.
    // After a reply that failed the bus is idle again once that wait is over.
    static constexpr int QuietGapMs = 300;
    static constexpr int MaxSettleMs = 2000;
    int64_t QuietTimeLeft() const;
    // The bytes that come while no request is on the bus (the modem looks for a ring in them).
    std::function<void(const QByteArray &)> OnIdleBytes;
    BusStatus Status() const;
    // The server state is set here and nowhere else: by the bus events above, and by these
    // events from outside the bus.
    void LineOpened();                    // Idle
    // Dumm; the request on the bus can no longer be answered: it is given up as by a timeout.
    std::optional<ReplyChunk> LineLost();
    // The modem dials (ModDial), connects (ModCon) or loses the connection (ModDC); what was
    // received before a connection change is dropped.
    void ModemState(ServerState state);
    // Baud search (ULANAbgl while it runs): bytes received without a request are captured in
    // upper case.
    void SetCapture(bool on);
    QByteArray TakeCapture();

    // The port has count bytes waiting.
    void Receive(int count);
    // Bytes received in one batch, of any size.
    void ReceiveBytes(QByteArray batch);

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
        bool ready = true;        // answered or given up: later bytes go to the terminal
        int64_t writeTime = 0;
    };
    void WriteRequestFrame();
    void TakeReply(QByteArray batch);
    void Overflow(qsizetype bytes);
    ReplyChunk Finish(QByteArray text, bool complete);
    std::optional<ReplyChunk> GiveUp();
    void Settle();   // the line may still carry what the station sends for the request

    TRS232Main &m_port;
    ServerLog &m_log;
    Current m_cur;
    ReplyState m_reply;
    uint64_t m_serial = 0;
    ServerState m_state = Dumm;
    int64_t m_framesWritten = 0;
    int64_t m_timeouts = 0;
    int64_t m_lastActivity = 0;
    bool m_settling = false;     // a request was given up; the line may still carry its reply
    int64_t m_givenUpAt = 0;
    ClockTimer m_settleWait;
    bool m_capturing = false;
    QByteArray m_capture;
    ReadComLine m_readCom;         // the received bytes as the log shows them
};

