#pragma once
// The client's session with the LAN server: the command queue, strictly one command in flight,
// the periodic commands, the reply supervision, and the reading and routing of reply frames.
// The socket, the log and the status bar stay with the main window behind SessionLink.

#include "OXAunit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class SessionLink
{
public:
    virtual bool linkConnected() const = 0;
    virtual void linkWrite(const QByteArray &bytes) = 0;
    virtual void postSendNext() = 0;                          // a pump of the queue on the next turn of the loop
    virtual void writeLog(const QString &line) = 0;
    virtual void showCommand(const QString &text) = 0;        // the command sent last, masked
    virtual void credentialRequest(const QString &hint) = 0;

protected:
    ~SessionLink() = default;
};

struct InFlightCommand
{
    bool Busy = false;      // sent and its reply not complete; only this gates sending
    uint8_t Flag = 0;
    int32_t Key = 0;        // kept after the reply, so late frames still find their window
    int32_t Value = 0;
    QString Text;
};

class ServerSession
{
public:
    static constexpr qsizetype InputBufferCap = 1 << 20;
    static constexpr qint64 ReadBlock = 8192;

    explicit ServerSession(SessionLink &link);

    int64_t ReplyTimeout = 20000;
    int Mode = 0;           // connection mode of the current connection; framing follows it

    void QueueChildCommand(int32_t key, const QString &text, uint8_t flag);
    void QueueOneWayCommand(const QString &text);
    void QueueCommand(int32_t key, const QString &text, uint8_t flag);
    void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs);
    void CancelPeriodicCommand(int32_t key);
    void PumpCommandQueue();
    void TimerTick();                          // reply supervision and periodic commands
    QString TimesText() const;                 // "T: lines periodic queued seconds"
    // Whole seconds the command in flight has waited, once it has waited a second or more.
    std::optional<int64_t> WaitingSeconds() const;
    void AbortTransfer();

    void StartConnection(int mode);            // a new attempt: queue, command in flight and input dropped
    bool TakeLoginTurn();                      // connected in mode 10: the login goes now, mode becomes 0
    void NoteReceive();                        // bytes are waiting in the socket
    void Received(const QByteArray &bytes);    // at most ReadBlock bytes of one read
    void Close();                              // the main window closes: nothing is queued any more

    const TBefeCollection &CommandQueue() const { return m_queue; }
    const TBefeCollection &PeriodicList() const { return m_periodic; }
    const InFlightCommand &InFlight() const { return m_inFlight; }
    int ReplyLineCount() const { return m_replyLineCount; }
    qsizetype InputBufferSize() const { return m_input.size(); }

private:
    void GiveUpInFlight();
    void HandleFrame(const QString &frame);
    void RouteReply(bool complete);
    bool HasQueued(int32_t key) const;
    static QString Hex(int32_t key);

    SessionLink &m_link;
    TBefeCollection m_queue;
    TBefeCollection m_periodic;
    InFlightCommand m_inFlight;
    bool m_closed = false;
    bool m_lonResetPending = false;
    bool m_waitRestarted = false;              // one timeout has passed without a byte
    // The Flag of an aborted command whose reply may still come: what comes of it is no reply to
    // the prompts asked after it. A peer that ends nothing after the abort sends the prompts'
    // replies at once, so a prompt alone is taken as the first prompt's reply; when it was the end
    // of the aborted reply, one prompt is left over (m_strayPrompt), and a prompt alone is never
    // the reply to a single-frame command.
    std::optional<uint8_t> m_abortedReply;
    bool m_strayPrompt = false;
    int64_t m_sendTick = 0;
    int64_t m_receiveTick = 0;
    QString m_input;
    QStringList m_replyLines;
    int m_replyLineCount = 0;
};
