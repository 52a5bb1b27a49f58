#pragma once
// Modem component: the serial port with a dialler and answerer for AT-command modems. It sends
// the initialisation and dial commands, reads the modem's response lines while it dials or
// waits, and supervises the connection with a one-second tick (connect timeout, redial,
// carrier loss). Everything runs on the main thread; events are raised once the state they
// report has been set.

#include "RS232Hdl.h"

#include <QTimer>
#include <cstdint>
#include <functional>

enum TConnectStatus { stOnLine, stOffLine };
enum TModulStatus { moIdle, moWaitConnect, moDial, moRedial };
enum TDialType { diPuls, diTone };

// The dial text: dial command and P or T cut to 31 characters, with the prefix cut to 61,
// then the number.
QString DialText(const QString &cmdDial, TDialType type, const QString &preDial, const QString &number);
// The speed of a CONNECT line: the digits after the message and the blanks after it; 0 for none.
int ConnectSpeedOf(const QString &line, const QString &connectMsg);

// The modem's commands and times.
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

    const TModemCommands &Commands() const { return m_cmd; }
    void SetCommands(const TModemCommands &commands) { m_cmd = commands; }

    TConnectStatus ConnectStatus() const { return m_connect; }
    TModulStatus ModulStatus() const { return m_modul; }
    // Dialling or waiting without a connection: received bytes are modem responses.
    bool InResponseMode() const { return m_connect == stOffLine && m_modul != moIdle; }
    QString LastNumber() const { return m_lastNumber; }
    int ConnectSpeed() const { return m_speed; }
    bool ErrorCorrected() const { return m_arq; }
    bool OkReceived() const { return m_ok; }

    void SendCommand(const QString &text);
    int Init();
    int Dial(const QString &number);            // 0, or -10 when the modem does not answer
    void AbortDial();
    int HangUp();                               // 0, or -11 when the carrier stays on
    // Reads the line until the modem has answered with a line or ms have passed.
    bool WaitForLine(int ms);
    void Tick();                                // every second

    // Events.
    std::function<void(int seconds)> OnConnectTime, OnDialTime, OnWaitTime;
    std::function<void(const QString &line)> OnConnect, OnDisconnect, OnBusy, OnTimeout;
    std::function<void(const QString &dialText)> OnStartDialing;
    std::function<void(TSignalStat state, bool withLog)> ShowCarrierState;

    // Bytes of the line while it is in response mode, and the bytes that come while it is idle,
    // in which only RING lines count.
    void HandleBytes(const QByteArray &bytes);

protected:
    void DoReceive(int count) override;
    void DoEvent(int mask) override;

private:
    void HandleResponse(const QString &line);
    void StartRedial(int64_t now);
    void ShowCarrier(TSignalStat state, bool withLog);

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
