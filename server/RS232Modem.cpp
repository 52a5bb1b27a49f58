#include "RS232Modem.h"

#include "Clock.h"

QString DialText(const QString &cmdDial, TDialType type, const QString &preDial, const QString &number)
{
    const QString command = (cmdDial + (type == diTone ? "T" : "P")).left(31);
    return (command + preDial).left(61) + number;
}

int ConnectSpeedOf(const QString &line, const QString &connectMsg)
{
    qsizetype i = connectMsg.size();
    while (i < line.size() && line.at(i) == ' ')
        ++i;
    int speed = 0;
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
    SetPort(0);
}

bool TRS232Modem::InResponseMode() const
{
    std::lock_guard lock(m_mutex);
    return m_connect == stOffLine && m_modul != moIdle;
}

void TRS232Modem::SetCommands(const TModemCommands &commands)
{
    std::lock_guard lock(m_mutex);
    m_cmd = commands;
}

void TRS232Modem::SendCommand(const QString &text)
{
    std::lock_guard lock(m_mutex);
    SendCommandLocked(text);
}

// Lock held; the port's write lock comes after it.
void TRS232Modem::SendCommandLocked(const QString &text)
{
    m_lineReceived = false;
    m_ok = false;
    const QByteArray bytes = text.toLatin1() + '\r';
    Write(bytes.constData(), int(bytes.size()));
}

int TRS232Modem::Init()
{
    SendCommand(Commands().CmdInit);
    programClock().pause(500);
    return 0;
}

int TRS232Modem::Dial(const QString &number)
{
    QString text;
    {
        std::lock_guard lock(m_mutex);
        text = DialText(m_cmd.CmdDial, m_cmd.DialType, m_cmd.CmdPreDial, number);
        m_lastNumber = number;
        // The state comes first, so a fast answer is already read as a response.
        m_modul = moDial;
    }
    SendCommand(text);
    if (!WaitForLine(900)) {
        std::lock_guard lock(m_mutex);
        m_modul = moIdle;
        if (OnError)
            OnError("ERR_NoModemResponse (Dial)");
        return -10;
    }
    if (OnStartDialing)
        OnStartDialing(text);
    std::lock_guard lock(m_mutex);
    m_started = programClock().tickMs();
    m_deadline = m_started + int64_t(m_cmd.WaitConnect) * 1000;
    return 0;
}

bool TRS232Modem::WaitForLine(int ms)
{
    const int64_t end = programClock().tickMs() + ms;
    while (!Locked(m_lineReceived)) {
        if (programClock().tickMs() >= end)
            return false;
        programClock().pause(10);
    }
    return true;
}

void TRS232Modem::AbortDial()
{
    std::lock_guard lock(m_mutex);
    if (m_modul == moDial || m_modul == moRedial)
        SendCommandLocked(m_cmd.CmdHangUp);
    m_modul = moIdle;
}

int TRS232Modem::HangUp()
{
    if (ConnectStatus() == stOnLine) {
        SendCommand(Commands().CmdHangUp);
        programClock().pause(100);
    }
    EscapeDTR(true);
    ShowCarrier(CDState(), false);
    const int64_t end = programClock().tickMs() + 2000;
    while (CDState() == SignalOn && programClock().tickMs() < end)
        programClock().pause(10);
    EscapeDTR(false);
    ShowCarrier(CDState(), false);
    if (CDState() == SignalOn) {
        if (OnError)
            OnError("ERR_CannotDisconnect");
        return -11;
    }
    std::lock_guard lock(m_mutex);
    m_connect = stOffLine;
    return 0;
}

void TRS232Modem::ShowCarrier(TSignalStat state, bool withLog)
{
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        changed = std::exchange(m_shownCarrier, state) != state;
    }
    if (changed && ShowCarrierState)
        ShowCarrierState(state, withLog);
}

void TRS232Modem::Run(Events &events)
{
    for (const auto &event : events)
        event();
    events.clear();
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
    Events events;
    {
        std::lock_guard lock(m_mutex);
        for (char c : bytes) {
            if (c == '\r') {
                m_lineReceived = true;
                const QString line = QString::fromLatin1(std::exchange(m_line, {}));
                if (!line.isEmpty())
                    HandleResponse(line, events);
            } else if (uint8_t(c) >= 32 && m_line.size() < MaxResponseLine) {
                m_line.append(c);
            }
        }
    }
    Run(events);
}

// Lock held: the events are raised by the caller once it has released the lock.
void TRS232Modem::HandleResponse(const QString &line, Events &events)
{
    const int64_t now = programClock().tickMs();
    if (line.startsWith(RingMsg)) {
        if (m_cmd.AnswerCalls && ++m_ringCount >= m_cmd.Rings) {
            m_ringCount = 0;
            SendCommandLocked(m_cmd.CmdAnswer);
            m_deadline = now + int64_t(m_cmd.WaitConnect) * 1000;
            m_modul = moWaitConnect;
        }
        return;
    }
    m_ringCount = 0;
    // Idle without a connection the line carries bus traffic: only a ring concerns the modem.
    if (m_modul == moIdle && m_connect == stOffLine)
        return;
    if (line == "OK") {
        m_ok = true;
    } else if (line.startsWith(NoConnectMsg) || line.startsWith(BusyMsg)) {
        const bool busy = line.startsWith(BusyMsg);
        if (m_modul == moDial) {
            if (busy && OnBusy)
                events.push_back([this] { OnBusy(QString()); });
            if (!busy && OnTimeout)
                events.push_back([this] { OnTimeout("DoMessage"); });
            StartRedial(now);
        } else if (m_modul != moRedial) {
            if (!busy && OnDisconnect)
                events.push_back([this, line] { OnDisconnect("3:" + line); });
            m_modul = moIdle;
        }
        m_connect = stOffLine;
    } else if (line.startsWith(ConnectMsg)) {
        m_modul = moIdle;
        m_connect = stOnLine;
        m_started = now;
        m_speed = ConnectSpeedOf(line, ConnectMsg);
        m_arq = !ARQMsg.isEmpty() && line.contains(ARQMsg);
        if (OnConnect)
            events.push_back([this, line] { OnConnect(line); });
    }
}

// Lock held.
void TRS232Modem::StartRedial(int64_t now)
{
    m_modul = moRedial;
    m_redialAt = now + int64_t(m_cmd.WaitRedial) * 1000;
}

void TRS232Modem::DoEvent(int mask)
{
    if ((mask & EvCD) && ConnectStatus() == stOnLine) {
        const TSignalStat cd = CDState();
        ShowCarrier(cd, true);
        bool lost = false;
        if (cd == SignalOff) {
            std::lock_guard lock(m_mutex);
            lost = std::exchange(m_connect, stOffLine) == stOnLine;
        }
        if (lost && OnDisconnect)
            OnDisconnect("1:CD OFF");
    }
    TRS232Main::DoEvent(mask);
}

void TRS232Modem::Tick()
{
    Events events;
    std::optional<QString> redial;
    {
        std::lock_guard lock(m_mutex);
        TickLocked(events, redial);
    }
    Run(events);
    if (redial)
        Dial(*redial);
}

// Lock held: what the tick raises goes to events; a number to dial again to redial.
void TRS232Modem::TickLocked(Events &events, std::optional<QString> &redial)
{
    const int64_t now = programClock().tickMs();
    if (m_connect == stOnLine) {
        const TSignalStat cd = CDState();
        events.push_back([this, cd] { ShowCarrier(cd, false); });
        if (cd == SignalOff) {
            m_connect = stOffLine;
            if (OnDisconnect)
                events.push_back([this] { OnDisconnect("2:CD OFF"); });
        } else if (OnConnectTime) {
            events.push_back([this, seconds = int((now - m_started) / 1000)] { OnConnectTime(seconds); });
        }
        return;
    }
    switch (m_modul) {
    case moRedial:
        if (now < m_redialAt) {
            if (OnWaitTime)
                events.push_back([this, seconds = int((m_redialAt - now) / 1000)] { OnWaitTime(seconds); });
        } else {
            redial = m_lastNumber;
        }
        break;
    case moDial:
        if (now > m_deadline) {
            SendCommandLocked(QString());
            if (OnTimeout)
                events.push_back([this] { OnTimeout("Timer"); });
            StartRedial(now);
        } else if (OnDialTime) {
            events.push_back([this, seconds = int((now - m_started) / 1000)] { OnDialTime(seconds); });
        }
        break;
    case moWaitConnect:
        if (now > m_deadline) {
            SendCommandLocked(QString());
            m_modul = moIdle;
        }
        break;
    case moIdle:
        break;
    }
}
