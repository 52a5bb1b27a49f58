#pragma once
// The server's data path without a window: client connections -> request queue -> bus transfer
// -> serial port, and the replies back; with the one-second supervision (bus timeout, baud
// search, a line that went away) and the modem's events. Everything runs on the main thread's
// event loop, the port's events included. What the window shows leaves through the signals below.

#include "BusTransfer.h"
#include "ClientConnections.h"
#include "ClockTimer.h"
#include "RS232Modem.h"
#include "RequestQueue.h"
#include "ServerLog.h"
#include "ServerSettings.h"

#include <QObject>
#include <QTimer>
#include <optional>
#include <set>

// The rate the baud search tries after index i: 1200 Bd to 115200 Bd round, 56000 Bd left out.
int NextBaudIndex(int i);
// The baud search's capture holds an answer of the station.
bool IsVersionAnswer(const QByteArray &capture);
// Stops what the modem does: hangs up a connection (or a wait for one), aborts a dial.
void HangUpOrAbort(TRS232Modem &modem);

constexpr int ReopenIntervalMs = 3000;   // a lost serial line is tried again this often
constexpr int AdjustPauseMs = 250;       // from the purge to the next rate of the baud search
constexpr int ClosePauseMs = 200;        // before the purge, the port's close and the clients' close
constexpr int CancelPauseMs = 50;        // from CAN to the next request, or the CR to a dialling modem
// The answer to a client whose request comes while the line is the modem's or the baud search's.
constexpr const char *BusBusyText = "<<BUS BUSY>>";

class BusDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit BusDispatcher(QObject *parent = nullptr);
    ~BusDispatcher() override;

    TRS232Modem &Port() { return m_port; }
    ServerLog &Log() { return m_log; }
    ClientConnections &Clients() { return m_clients; }
    const ServerSettings &Settings() const { return m_settings; }
    // Options that do not touch the port.
    void SetAutoProgEnde(bool on) { m_settings.autoProgEnde = on; }
    void SetLanguage(int language) { m_settings.language = language; }
    void SetDialList(const QStringList &lines) { m_settings.dialList = lines; }

    // The one way settings reach the port and the modem: the port takes the value's line
    // settings, opens its port when that is another one, and the modem takes its commands.
    // A dial or a connection is stopped first (the settings wait for a hang-up to end); a port
    // that does not open is logged.
    void Apply(const ServerSettings &settings);
    // The settings as they stand: the live port's values and the listening TCP port.
    ServerSettings Current() const;
    // Start: the settings, the listening socket, the line set idle.
    void Start(const ServerSettings &settings);
    // A close waits for the request on the bus: true when none is there; otherwise nothing more
    // goes on the bus and CloseRequested comes once it is answered or given up.
    bool CloseWhenBusFree();
    // Starts the close: the queued requests are dropped (their clients told); after a pause the
    // port is purged, after another it is closed, after a third the connections are closed and
    // Closed raised. Clients are served meanwhile with BusBusyText.
    void Close();
    // The port is open at start: the bus is idle and the input purged.
    void SetIdle();

    int QueueCount() const { return m_queue.Count(); }
    BusStatus Status() const { return m_transfer.Status(); }
    int64_t RepliesSent() const { return m_repliesSent; }
    bool AdjustmentRunning() const { return m_adjusting; }
    // The line is the modem's (it dials, waits, hangs up) or the baud search's, or the server
    // closes: no request goes on it, and a client's is answered with BusBusyText.
    bool LineTaken() const;

    void QueueTerminalLine(const QByteArray &text);
    void SendNext();
    // CAN to the station and the terminal's Enter (TerminalEnter), or after a pause a CR to a
    // dialling modem. No request goes on the bus during the pause.
    void CancelTransfer();
    void Tick();                                 // every second
    void ToggleAdjustment();
    void DialOrHangUp(const QString &number);
    void HangUp();

signals:
    void TerminalReply(const QByteArray &text, bool firstPart);
    void TerminalEcho(const QByteArray &bytes);
    void TerminalEnter();                        // a cancel acts out Enter in the memo
    void PortText(const QString &text);          // status panel 0
    void LineState(int panel, const QString &text);   // panels 3 to 5: DSR, CTS, CD
    void BusText(const QString &text);           // panel 1: state and counters
    void ModemStep(const QString &text);         // the settings dialog's status
    void DialogCaption(const QString &text);     // the settings dialog's caption
    void SettingsRequested();                    // ETX 'S' SUB from the local host
    void CloseRequested();                       // the last client left with AUTOPROGENDE, or the bus is free for a close
    void Closed();                               // the close has ended

private:
    void ApplyToPort(const ServerSettings &settings);
    void ApplyNow(const ServerSettings &settings);
    void HandleRequest(quint64 id, const QString &peer, int mode, const QByteArray &text);
    void HandleControl(quint64 id, const QString &peer, char control);
    void HandleDisconnect(const QString &peer, int count);
    void CloseFinishedClients();
    void DispatchNextRequest();
    void DeliverReply(const ReplyChunk &chunk);
    void DeliverClientReply(const ReplyChunk &chunk);
    void BusFreed();
    void TellTimeout(const std::optional<ReplyChunk> &unanswered);
    void DropQueue();
    void AdjustmentStep();
    void ProbeNextRate();
    void LineLost(const QString &error);
    void ReopenLostLine();
    void BindClientEvents();
    void BindModemEvents();

    ServerSettings m_settings;
    ServerLog m_log;
    TRS232Modem m_port;
    BusTransfer m_transfer;
    RequestQueue m_queue;
    ClientConnections m_clients;
    QTimer m_quietTimer;             // dispatch once the line is quiet after a given-up request
    quint64 m_busConnection = 0;     // the client whose request is on the bus
    std::set<quint64> m_inputEnded;  // clients that shut their writing side
    std::set<quint64> m_queueFull;   // clients told their queue is full, until it has room
    int64_t m_repliesSent = 0;
    bool m_adjusting = false;        // the automatic baud search runs
    ClockTimer m_adjustPause;        // from the purge to the next rate
    int64_t m_adjustStart = 0;
    int m_baudIndex = 0;             // never reset: a new search goes on from the last rate
    int64_t m_lastRing = -1000000;
    bool m_lineLost = false;         // the line went away and is being reopened
    int64_t m_reopenAt = 0;
    QString m_refused;               // why the device found last was not taken again
    bool m_closing = false;          // a close waits for the request on the bus
    ClockTimer m_closeStep;
    ClockTimer m_cancelStep;
    std::optional<ServerSettings> m_applyAfterHangUp;
};
