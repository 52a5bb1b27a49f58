#pragma once
// Modem component: the serial port with a dialler and answerer for AT-command modems. It sends
// the initialisation and dial commands, reads the modem's response lines while it dials or
// waits, and supervises the connection with a one-second tick (connect timeout, redial,
// carrier loss). Its state (commands, dial and connection status, the response line) is
// guarded by the component's one lock; response lines are handled on the reader thread under it,
// and its events are raised after the lock is released. Lock order: this lock, then the port's
// write lock (TRS232Main), then the log file's; it is never taken under BusTransfer's lock.

#include "RS232Hdl.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

enum TConnectStatus { stOnLine, stOffLine };
enum TModulStatus { moIdle, moWaitConnect, moDial, moRedial };
enum TDialType { diPuls, diTone };

// The dial text: dial command and P or T cut to 31 characters, with the prefix cut to 61,
// then the number.
QString DialText(const QString &cmdDial, TDialType type, const QString &preDial, const QString &number);
// The speed of a CONNECT line: the digits after the message and the blanks after it; 0 for none.
int ConnectSpeedOf(const QString &line, const QString &connectMsg);

// The modem's commands and times. The settings change them on the main thread while the
// reader thread answers a ring with them, so they are read and written under the modem's lock.
struct TModemCommands
{
    QString CmdInit = "AT&FX3";
    QString CmdDial = "AT&FX3D";
    QString CmdHangUp = "+++ATH";
    QString CmdAnswer = "ATA";
    QString CmdPreDial;
    int Rings = 1;
    bool AnswerCalls = true;
    TDialType DialType = diPuls;
    int WaitConnect = 40;
    int WaitRedial = 60;
};

class TRS232Modem : public TRS232Main
{
public:
    static constexpr int MaxResponseLine = 256;

    TRS232Modem();
    ~TRS232Modem() override;

    const QString ConnectMsg = "CONNECT";
    const QString BusyMsg = "BUSY";
    const QString NoConnectMsg = "NO CARRIER";
    const QString RingMsg = "RING";
    const QString ARQMsg = "ARQ";

    TModemCommands Commands() const { return Locked(m_cmd); }
    void SetCommands(const TModemCommands &commands);

    TConnectStatus ConnectStatus() const { return Locked(m_connect); }
    TModulStatus ModulStatus() const { return Locked(m_modul); }
    // Dialling or waiting without a connection: received bytes are modem responses.
    bool InResponseMode() const;
    QString LastNumber() const { return Locked(m_lastNumber); }
    int ConnectSpeed() const { return Locked(m_speed); }
    bool ErrorCorrected() const { return Locked(m_arq); }
    bool OkReceived() const { return Locked(m_ok); }

    void SendCommand(const QString &text);
    int Init();
    int Dial(const QString &number);            // 0, or -10 when the modem does not answer
    void AbortDial();
    int HangUp();                               // 0, or -11 when the carrier stays on
    bool WaitForLine(int ms);
    void Tick();                                // every second, on the main thread

    // Events; the response events come from the reader thread.
    std::function<void(int seconds)> OnConnectTime, OnDialTime, OnWaitTime;
    std::function<void(const QString &line)> OnConnect, OnDisconnect, OnBusy, OnTimeout;
    std::function<void(const QString &dialText)> OnStartDialing;
    std::function<void(TSignalStat state, bool withLog)> ShowCarrierState;

    // Reader thread: bytes of the line while it is in response mode, and the bytes that come
    // while it is idle, in which only RING lines count.
    void HandleBytes(const QByteArray &bytes);

protected:
    void DoReceive(int count) override;
    void DoEvent(int mask) override;

private:
    using Events = std::vector<std::function<void()>>;
    static void Run(Events &events);
    void SendCommandLocked(const QString &text);
    // A copy of a member taken under the lock.
    template <typename T>
    T Locked(const T &member) const
    {
        std::lock_guard lock(m_mutex);
        return member;
    }
    void HandleResponse(const QString &line, Events &events);
    void TickLocked(Events &events, std::optional<QString> &redial);
    void StartRedial(int64_t now);
    void ShowCarrier(TSignalStat state, bool withLog);

    // Everything below is guarded by m_mutex.
    mutable std::mutex m_mutex;
    TModemCommands m_cmd;
    TConnectStatus m_connect = stOffLine;
    TModulStatus m_modul = moIdle;
    bool m_lineReceived = false;
    bool m_ok = false;
    bool m_arq = false;
    int m_speed = 0;
    int m_ringCount = 0;
    QByteArray m_line;                  // the response line being collected
    QString m_lastNumber;
    int64_t m_deadline = 0;             // connect deadline
    int64_t m_redialAt = 0;
    int64_t m_started = 0;              // start of dialling or of the connection
    TSignalStat m_shownCarrier = SignalOff;
    QTimer m_timer;                     // the one-second supervision
};
