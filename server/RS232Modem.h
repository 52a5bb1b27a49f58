#pragma once
// Modem component: the serial port with a dialler and answerer for AT-command modems. It sends
// the initialisation and dial commands, reads the modem's response lines while it dials or
// waits, and supervises the connection with a one-second tick (connect timeout, redial,
// carrier loss). Everything runs on the main thread; events are raised once the state they
// report has been set. No call waits: the pause after a command is a step of its own.

#include "ClockTimer.h"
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
    static constexpr int InitPauseMs = 500;      // from the init command to the dial command
    static constexpr int DialAnswerMs = 900;     // the modem answers the dial command within this
    static constexpr int HangUpCommandMs = 100;  // from the hang-up command to the DTR drop
    static constexpr int HangUpMs = 2000;        // the carrier goes within this after the DTR drop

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
    // The init command, and InitPauseMs later the dial.
    void InitAndDial(const QString &number);
    // The dial command: a response line within DialAnswerMs starts the dial (OnStartDialing);
    // without one the modem is idle again and OnError says "ERR_NoModemResponse (Dial)".
    void Dial(const QString &number);
    void AbortDial();
    // The hang-up command when connected, then DTR dropped until the carrier goes, at most
    // HangUpMs; a carrier that stays raises OnError "ERR_CannotDisconnect".
    void HangUp();
    // A command's step runs: the pause after the init command, the wait for the dial's answer,
    // or the hang-up. The line is the modem's meanwhile.
    bool Waiting() const { return m_step != Step::None; }
    bool HangingUp() const { return m_step == Step::HangUp; }
    void Tick();                                // every second

    // Events.
    std::function<void(int seconds)> OnConnectTime, OnDialTime, OnWaitTime;
    std::function<void(const QString &line)> OnConnect, OnDisconnect, OnBusy, OnTimeout;
    std::function<void(const QString &dialText)> OnStartDialing;
    std::function<void(TSignalStat state, bool withLog)> ShowCarrierState;
    // A step has ended and no other follows it.
    std::function<void()> OnStepEnded;

    // Bytes of the line while it is in response mode, and the bytes that come while it is idle,
    // in which only RING lines count.
    void HandleBytes(const QByteArray &bytes);

protected:
    void DoReceive(int count) override;
    void DoEvent(int mask) override;

private:
    enum class Step { None, Init, DialAnswer, HangUp };
    // The step ends after ms, or once `done` holds; then `then` runs.
    void StartStep(Step step, int ms, std::function<void()> then, std::function<bool()> done = {});
    void StopStep();
    void DialAnswered(const QString &text);
    void DropCarrier();
    void EndHangUp();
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
    Step m_step = Step::None;
    ClockTimer m_stepTimer;
};
