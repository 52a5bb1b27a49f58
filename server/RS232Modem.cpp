/*
 * Drives an AT-command modem over the serial port: commands go out as Latin-1 text ending in CR,
 * response lines are collected byte by byte while the modem dials or waits, and a one-second tick
 * supervises the carrier, connect deadlines and redials. Timed pauses run as steps on m_stepTimer,
 * and each step's continuation runs when the step ends. m_modul and m_connect together decide
 * whether received bytes count as responses or pass to the base class.
 */
#include "RS232Modem.h"

#include "Clock.h"

QString DialText(const QString &cmdDial, TDialType type, const QString &preDial, const QString &number)
{
    // Example: "AT&FX3D" with tone gives "AT&FX3DT". Pre-dial "0," then gives "AT&FX3DT0,", and
    // the number is appended uncut.
    const QString command = (cmdDial + (type == diTone ? "T" : "P")).left(31);
    return (command + preDial).left(61) + number;
}

int ConnectSpeedOf(const QString &line, const QString &connectMsg)
{
    // The scan starts just past the message, because the caller has already checked startsWith.
    // Example: "CONNECT 9600/ARQ" gives i=7, the blank moves it to 8, the digits read 9600, and
    // the scan stops at '/'.
    qsizetype i = connectMsg.size();
    while (i < line.size() && line.at(i) == ' ')
        ++i;
    int speed = 0;
    // Digits stop once speed reaches 10^8, so the largest value is 99999999*10+9, which still fits
    // an int; any further digits are ignored.
    for (; i < line.size() && line.at(i).isDigit() && speed < 100000000; ++i)
        speed = speed * 10 + line.at(i).digitValue();
    return speed;
}

TRS232Modem::TRS232Modem()
{
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start();
}

TRS232Modem::~TRS232Modem()
{
    m_timer.stop();
    m_stepTimer.Stop();
    // The timers stop first, so no Tick or step continuation runs during teardown.
    SetPort(0);
}

void TRS232Modem::SendCommand(const QString &text)
{
    // Both flags are cleared before writing, so the dial-answer step and OkReceived see only
    // replies to this command.
    m_lineReceived = false;
    m_ok = false;
    // An empty text sends a bare CR; Tick uses that to end a dial or answer that has timed out.
    const QByteArray bytes = text.toLatin1() + '\r';
    Write(bytes.constData(), int(bytes.size()));
}

void TRS232Modem::StartStep(Step step, int ms, std::function<void()> then, std::function<bool()> done)
{
    m_step = step;
    m_stepTimer.Start(ms, [this, then = std::move(then)] {
        // m_step is reset before `then` runs, so `then` may start the next step; OnStepEnded fires
        // only when it did not.
        m_step = Step::None;
        then();
        if (m_step == Step::None && OnStepEnded)
            OnStepEnded();
    }, std::move(done));
}

void TRS232Modem::StopStep()
{
    // A stopped step runs neither its continuation nor OnStepEnded.
    m_stepTimer.Stop();
    m_step = Step::None;
}

void TRS232Modem::InitAndDial(const QString &number)
{
    SendCommand(m_cmd.CmdInit);
    // No done predicate, so the dial always waits the full InitPauseMs.
    StartStep(Step::Init, InitPauseMs, [this, number] { Dial(number); });
}

void TRS232Modem::Dial(const QString &number)
{
    const QString text = DialText(m_cmd.CmdDial, m_cmd.DialType, m_cmd.CmdPreDial, number);
    m_lastNumber = number;
    // The state comes first, so a fast answer is already read as a response.
    m_modul = moDial;
    SendCommand(text);
    // Any CR-terminated line, even an empty one, ends the wait early; otherwise it lasts
    // DialAnswerMs.
    StartStep(Step::DialAnswer, DialAnswerMs, [this, text] { DialAnswered(text); }, [this] { return m_lineReceived; });
}

void TRS232Modem::DialAnswered(const QString &text)
{
    if (!m_lineReceived) {
        m_modul = moIdle;
        if (OnError)
            OnError("ERR_NoModemResponse (Dial)");
        return;
    }
    // Dial timing starts only once the modem has answered. With WaitConnect 40, the deadline is
    // m_started+40000 ms.
    m_started = programClock().tickMs();
    m_deadline = m_started + int64_t(m_cmd.WaitConnect) * 1000;
    if (OnStartDialing)
        OnStartDialing(text);
}

// A dial that waits for its init pause or its answer is stopped as well.
void TRS232Modem::AbortDial()
{
    if (m_step == Step::Init || m_step == Step::DialAnswer)
        StopStep();
    // The hang-up command goes out only while dialling or waiting to redial; moWaitConnect is not
    // included.
    if (m_modul == moDial || m_modul == moRedial)
        SendCommand(m_cmd.CmdHangUp);
    m_modul = moIdle;
}

void TRS232Modem::HangUp()
{
    // A second HangUp during a hang-up is ignored; a pending init or dial step is cancelled below.
    if (m_step == Step::HangUp)
        return;
    StopStep();
    // When online, the hang-up command gets HangUpCommandMs (100 ms) before DTR is dropped; when
    // offline, DTR is dropped at once.
    if (m_connect == stOnLine) {
        SendCommand(m_cmd.CmdHangUp);
        StartStep(Step::HangUp, HangUpCommandMs, [this] { DropCarrier(); });
    } else {
        DropCarrier();
    }
}

void TRS232Modem::DropCarrier()
{
    EscapeDTR(true);
    ShowCarrier(CDState(), false);
    // The step ends as soon as CD reads off, or after HangUpMs (2000 ms).
    StartStep(Step::HangUp, HangUpMs, [this] { EndHangUp(); }, [this] { return CDState() == SignalOff; });
}

void TRS232Modem::EndHangUp()
{
    EscapeDTR(false);
    const TSignalStat cd = CDState();
    ShowCarrier(cd, false);
    // If the carrier stays, m_connect remains stOnLine, so Tick keeps supervising the line; no
    // OnDisconnect is raised here.
    if (cd == SignalOn) {
        if (OnError)
            OnError("ERR_CannotDisconnect");
        return;
    }
    m_connect = stOffLine;
}

void TRS232Modem::ShowCarrier(TSignalStat state, bool withLog)
{
    // Only changes are reported; m_shownCarrier starts at SignalOff, so an initial off is not
    // reported.
    if (std::exchange(m_shownCarrier, state) != state && ShowCarrierState)
        ShowCarrierState(state, withLog);
}

void TRS232Modem::DoReceive(int count)
{
    if (!InResponseMode()) {
        TRS232Main::DoReceive(count);
        return;
    }
    HandleBytes(ReadAll(count));
}

void TRS232Modem::HandleBytes(const QByteArray &bytes)
{
    for (char c : bytes) {
        // CR ends a line. LF and other bytes below 32 are dropped, so "\r\n" framing works.
        if (c == '\r') {
            m_lineReceived = true;
            const QString line = QString::fromLatin1(std::exchange(m_line, {}));
            if (!line.isEmpty())
                HandleResponse(line);
        } else if (uint8_t(c) >= 32 && m_line.size() < MaxResponseLine) {
            m_line.append(c);
        }
    }
}

void TRS232Modem::HandleResponse(const QString &line)
{
    const int64_t now = programClock().tickMs();
    if (line.startsWith(RingMsg)) {
        // Example: Rings=2 means the first RING makes the count 1 and the second makes it 2, which
        // sends the answer command. A Rings value of 0 or less answers on the first ring.
        if (m_cmd.AnswerCalls && ++m_ringCount >= m_cmd.Rings) {
            m_ringCount = 0;
            SendCommand(m_cmd.CmdAnswer);
            m_deadline = now + int64_t(m_cmd.WaitConnect) * 1000;
            m_modul = moWaitConnect;
        }
        return;
    }
    // Any other line, including bus traffic, resets the count, so the rings must come in a row.
    m_ringCount = 0;
    // Idle without a connection the line carries bus traffic: only a ring concerns the modem.
    if (m_modul == moIdle && m_connect == stOffLine)
        return;
    if (line == "OK") {
        m_ok = true;
    } else if (line.startsWith(NoConnectMsg) || line.startsWith(BusyMsg)) {
        const bool busy = line.startsWith(BusyMsg);
        const TModulStatus was = m_modul;
        m_connect = stOffLine;
        if (was == moDial)
            StartRedial(now);
        else if (was != moRedial)
            m_modul = moIdle;
        if (was == moDial && busy && OnBusy)
            OnBusy(QString());
        if (was == moDial && !busy && OnTimeout)
            OnTimeout("DoMessage");
        if (was != moDial && was != moRedial && !busy && OnDisconnect)
            OnDisconnect("3:" + line);
    } else if (line.startsWith(ConnectMsg)) {
        m_modul = moIdle;
        m_connect = stOnLine;
        m_started = now;
        m_speed = ConnectSpeedOf(line, ConnectMsg);
        // contains("") would always be true, hence the emptiness check. "CONNECT 9600/ARQ" gives
        // speed 9600 and m_arq true.
        m_arq = !ARQMsg.isEmpty() && line.contains(ARQMsg);
        if (OnConnect)
            OnConnect(line);
    }
}

void TRS232Modem::StartRedial(int64_t now)
{
    m_modul = moRedial;
    // With WaitRedial 60, the redial comes 60000 ms from now.
    m_redialAt = now + int64_t(m_cmd.WaitRedial) * 1000;
}

void TRS232Modem::DoEvent(int mask)
{
    // This reports carrier loss at once; Tick reports it as "2:" within a second. Whichever sees
    // it first sets offline, and the other stays silent.
    if ((mask & EvCD) && m_connect == stOnLine) {
        const TSignalStat cd = CDState();
        ShowCarrier(cd, true);
        if (cd == SignalOff) {
            m_connect = stOffLine;
            if (OnDisconnect)
                OnDisconnect("1:CD OFF");
        }
    }
    TRS232Main::DoEvent(mask);
}

void TRS232Modem::Tick()
{
    const int64_t now = programClock().tickMs();
    if (m_connect == stOnLine) {
        const TSignalStat cd = CDState();
        ShowCarrier(cd, false);
        if (cd == SignalOff) {
            m_connect = stOffLine;
            if (OnDisconnect)
                OnDisconnect("2:CD OFF");
        } else if (OnConnectTime) {
            OnConnectTime(int((now - m_started) / 1000));
        }
        return;
    }
    switch (m_modul) {
    case moRedial:
        // The remaining time truncates: 59500 ms left reports 59.
        if (now >= m_redialAt)
            Dial(m_lastNumber);
        else if (OnWaitTime)
            OnWaitTime(int((m_redialAt - now) / 1000));
        break;
    case moDial:
        // The deadline is set only in DialAnswered, so it is not checked while the answer step
        // runs.
        if (m_step == Step::DialAnswer)
            break;   // the dial has not started yet
        if (now > m_deadline) {
            // A bare CR ends the dial, then a redial is scheduled.
            SendCommand(QString());
            StartRedial(now);
            if (OnTimeout)
                OnTimeout("Timer");
        } else if (OnDialTime) {
            OnDialTime(int((now - m_started) / 1000));
        }
        break;
    case moWaitConnect:
        // An answered call with no CONNECT by the deadline goes idle without any event.
        if (now > m_deadline) {
            SendCommand(QString());
            m_modul = moIdle;
        }
        break;
    case moIdle:
        break;
    }
}
