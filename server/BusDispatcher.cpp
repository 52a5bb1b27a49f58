/*
 * Puts requests from TCP clients and from the terminal, one at a time, onto a serial bus line that
 * may run through a modem. HandleRequest and QueueTerminalLine fill m_queue, and
 * DispatchNextRequest hands its first request to m_transfer when the port is open, the transfer is
 * ready and the line is free. Replies come back through DeliverReply, and BusFreed then starts the
 * next request. Tick, called from outside, drives the timeouts, the automatic baud-rate search and
 * the reopening of a lost line. The flags m_closing, m_adjusting and m_lineLost are shared by all
 * of these and hold dispatch back while set.
 */
#include "BusDispatcher.h"

#include "Clock.h"
#include "ReplyLines.h"

// Cycles through the rates: after B_115200 it wraps to B_1200, and B_56000 is skipped, so the
// index before it goes straight to B_57600.
int NextBaudIndex(int i)
{
    if (i >= B_115200)
        return B_1200;
    return i + 1 == B_56000 ? B_57600 : i + 1;
}

bool IsVersionAnswer(const QByteArray &capture)
{
    // A capture holding "VER" anywhere counts as an answer, and so does any text that
    // ReplyClassifier::IsMessage accepts.
    return capture.contains("VER") || ReplyClassifier::IsMessage(QString::fromLatin1(capture));
}

void HangUpOrAbort(TRS232Modem &modem)
{
    // A hang-up already under way is left alone, so a second call does not start another.
    if (modem.HangingUp())
        return;
    // A dial also while it waits for its init pause or its answer.
    if (modem.Waiting() || modem.ModulStatus() == moDial || modem.ModulStatus() == moRedial)
        modem.AbortDial();
    else
        modem.HangUp();
}

BusDispatcher::BusDispatcher(QObject *parent) : QObject(parent), m_transfer(m_port, m_log)
{
    // Single-shot: it runs DispatchNextRequest once, when the wait given by QuietTimeLeft is over.
    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, &BusDispatcher::DispatchNextRequest);
    connect(&m_transfer, &BusTransfer::ReplyReady, this, &BusDispatcher::DeliverReply);
    connect(&m_transfer, &BusTransfer::TerminalEcho, this, &BusDispatcher::TerminalEcho);
    // Received bytes go to the transfer, and bytes it passes back through OnIdleBytes go to the
    // port's own handling.
    m_port.OnReceive = [this](int count) { m_transfer.Receive(count); };
    m_port.OnLineLost = [this](const QString &error) { LineLost(error); };
    m_transfer.OnIdleBytes = [this](const QByteArray &bytes) { m_port.HandleBytes(bytes); };
    BindClientEvents();
    BindModemEvents();
}

BusDispatcher::~BusDispatcher()
{
    // The port's events call into the members below it.
    m_port.SetPort(0);
}

void BusDispatcher::Apply(const ServerSettings &settings)
{
    // A newer Apply during a hang-up replaces the settings still waiting, so only the last ones
    // reach the port.
    m_applyAfterHangUp.reset();
    if (m_port.ModulStatus() != moIdle || m_port.ConnectStatus() == stOnLine || m_port.Waiting())
        HangUpOrAbort(m_port);
    // While the modem hangs up, the settings are kept here and OnStepEnded applies them when the
    // step ends.
    if (m_port.HangingUp())
        m_applyAfterHangUp = settings;
    else
        ApplyNow(settings);
}

void BusDispatcher::ApplyNow(const ServerSettings &settings)
{
    ApplyToPort(settings);
    // A port of 0 after applying means it did not open; the caption and port text are sent in
    // either case.
    if (m_port.Port() == 0)
        m_log.Message("ERR: " + m_port.ErrString(), true);
    emit DialogCaption(m_port.SeriString());
    emit PortText(m_port.SeriString());
}

void BusDispatcher::ApplyToPort(const ServerSettings &settings)
{
    m_port.SetSettings(settings.port);
    // Starts from the port's current commands, so only the fields set below change.
    TModemCommands modem = m_port.Commands();
    modem.CmdHangUp = "ATH";
    modem.CmdInit = settings.initCmd;
    modem.CmdDial = settings.dialCmd;
    modem.DialType = settings.dialType;
    modem.CmdPreDial = settings.preDial;
    modem.WaitConnect = settings.waitConnect;
    modem.WaitRedial = settings.waitRedial;
    m_port.SetCommands(modem);
    m_settings = settings;
    m_log.SetWriteCheck(settings.writeCheck);
    // Queued requests may go out on the newly set port.
    SendNext();
}

ServerSettings BusDispatcher::Current() const
{
    ServerSettings s = m_settings;
    // A non-zero listening port of the running server overrides the configured tcpPort.
    if (m_clients.ServerPort() != 0)
        s.tcpPort = m_clients.ServerPort();
    return s;
}

void BusDispatcher::Start(const ServerSettings &settings)
{
    // Unlike ApplyNow, nothing is logged when the port fails to open; the start values of DSR, CTS
    // and CD go to the slots numbered 3, 4 and 5, as the modem events later use.
    m_log.SetProtokoll(settings.protokoll);
    ApplyToPort(settings);
    emit PortText(m_port.SeriString());
    emit LineState(3, "DSR " + SignalName(m_port.DSRState()));
    emit LineState(4, "CTS " + SignalName(m_port.CTSState()));
    emit LineState(5, "CD " + SignalName(m_port.CDState()));
}

void BusDispatcher::SetIdle()
{
    m_transfer.LineOpened();
    m_port.PurgeRx();
}

bool BusDispatcher::CloseWhenBusFree()
{
    // From here on LineTaken is true, so new client requests get the busy answer; when the bus is
    // not yet free, BusFreed emits CloseRequested once the current request completes.
    m_closing = true;
    return m_transfer.IsReady();
}

void BusDispatcher::Close()
{
    m_adjustPause.Stop();   // it would set the port again
    // Queued clients get the timeout text before the port goes away.
    DropQueue();
    // Three steps, ClosePauseMs apart, each started from the one before it: purge both buffers,
    // close the port, then close the clients and emit Closed.
    m_closeStep.Start(ClosePauseMs, [this] {
        m_port.PurgeRx();
        m_port.PurgeTx();
        m_closeStep.Start(ClosePauseMs, [this] {
            m_port.SetPort(0);
            m_closeStep.Start(ClosePauseMs, [this] {
                m_clients.CloseAll();
                emit Closed();
            });
        });
    });
}

bool BusDispatcher::LineTaken() const
{
    // Any one of these keeps new requests off the bus: the baud search, the port's response mode,
    // a waiting modem, or a close under way.
    return m_adjusting || m_port.InResponseMode() || m_port.Waiting() || m_closing;
}

void BusDispatcher::BindClientEvents()
{
    ClientConnections *c = &m_clients;
    connect(c, &ClientConnections::ClientConnected, this, [this](quint64, const QString &peer, int count) {
        m_log.Message(QString("CONNECT: %1 / %2").arg(peer).arg(count), true);
    });
    connect(c, &ClientConnections::ClientDisconnected, this, [this](quint64 id, const QString &peer, int count) {
        // Both sets forget the client, so they hold only connected clients.
        m_inputEnded.erase(id);
        m_queueFull.erase(id);
        HandleDisconnect(peer, count);
    });
    connect(c, &ClientConnections::InputEnded, this, [this](quint64 id) {
        m_inputEnded.insert(id);
        CloseFinishedClients();
    });
    connect(c, &ClientConnections::ClientError, this,
            [this](const QString &peer) { m_log.Message(QString("TCP/IP-ERROR: %1").arg(peer), true); });
    connect(c, &ClientConnections::RequestReceived, this, &BusDispatcher::HandleRequest);
    connect(c, &ClientConnections::ControlReceived, this, &BusDispatcher::HandleControl);
    connect(c, &ClientConnections::InputDropped, this, [this](const QString &peer, int bytes) {
        m_log.Message(QString("LINE TOO LONG: %1 cut at %2 Byte").arg(peer).arg(bytes), true);
    });
    connect(c, &ClientConnections::ClientRefused, this, [this](const QString &peer, int clients) {
        m_log.Message(QString("REFUSED: %1 (%2 clients)").arg(peer).arg(clients), true);
    });
    connect(c, &ClientConnections::AcceptFailed, this,
            [this](const QString &error) { m_log.Message("ACCEPT FAILED: " + error, true); });
    connect(c, &ClientConnections::OutputOverflow, this, [this](const QString &peer, qint64 unsent) {
        m_log.Message(QString("CLIENT NOT READING: %1 dropped with %2 Byte unsent").arg(peer).arg(unsent), true);
    });
}

// A client whose queue is full is told at once, and the log says so once until it has room.
void BusDispatcher::HandleRequest(quint64 id, const QString &peer, int mode, const QByteArray &text)
{
    // A taken line rejects the request at once and does not queue it; BusBusyText is followed by
    // SUB so the client sees the end of its answer.
    if (LineTaken()) {
        m_clients.Send(id, "\r\n" + QByteArray(BusBusyText) + Bus::SUB);
        if (m_log.Wants(false))
            LogLine(m_log, LogTo::File) << "BUS BUSY: " << peer << " " << LogLine::Command{text};
        return;
    }
    if (!m_queue.Push(Request{KindClient, mode, id, text})) {
        m_clients.Send(id, "\r\n<<QUEUE FULL>>" + QByteArray(1, Bus::SUB));
        // insert().second is true only for the first rejection, so the log line comes once until a
        // later push succeeds and the erase below resets it.
        if (m_queueFull.insert(id).second)
            m_log.Message(QString("QUEUE FULL: %1 requests dropped").arg(peer), true);
        return;
    }
    m_queueFull.erase(id);
    if (m_log.Wants(false))
        LogLine(m_log, LogTo::File) << "FROM CLIENT: " << peer << " " << LogLine::Command{text};
    DispatchNextRequest();
}

// A client that shut its writing side is closed once nothing of it is queued or on the bus.
void BusDispatcher::CloseFinishedClients()
{
    for (auto it = m_inputEnded.begin(); it != m_inputEnded.end();) {
        const quint64 id = *it;
        // A client with queued requests, or one whose request is still on the bus, is kept for a
        // later call; erase returns the next element, so the loop advances only in the skip
        // branch.
        if (m_queue.Waiting(id) > 0 || (id == m_busConnection && !m_transfer.IsReady())) {
            ++it;
            continue;
        }
        it = m_inputEnded.erase(it);
        // The connection is closed after its pending replies are sent.
        m_clients.CloseWhenSent(id);
    }
}

void BusDispatcher::HandleControl(quint64 id, const QString &peer, char control)
{
    if (control == Bus::CAN) {
        // Only the client whose request is on the bus stops the transfer.
        if (id == m_busConnection && m_busConnection != 0 && !m_transfer.IsReady())
            CancelTransfer();
        else
            m_log.Message(QString("CANCEL IGNORED: %1").arg(peer), true);
    } else if (control == 'S' && IsLocalPeer(peer)) {
        emit SettingsRequested();
    }
}

void BusDispatcher::HandleDisconnect(const QString &peer, int count)
{
    m_log.Message(QString("DISCONNECT: %1 / %2").arg(peer).arg(count), true);
    // Only with autoProgEnde does the last client leaving ask for the program to close.
    if (count == 0 && m_settings.autoProgEnde)
        emit CloseRequested();
}

void BusDispatcher::QueueTerminalLine(const QByteArray &text)
{
    // Connection 0 and KindTerminal route the replies to TerminalReply rather than to a client.
    m_queue.Push(Request{KindTerminal, 1, 0, text});
}

void BusDispatcher::SendNext()
{
    DispatchNextRequest();
}

// The next request goes on the bus when it is free; one too long for a frame is answered at
// once and the one after it tried.
void BusDispatcher::DispatchNextRequest()
{
    // The loop goes on only past requests that were too long to send; it stops when the bus is
    // busy or the queue empty, and a running cancel pause also holds it back.
    while (m_port.Port() != 0 && !m_queue.IsEmpty() && m_transfer.IsReady() && !LineTaken() && !m_cancelStep.Active()) {
        // While the bus must stay quiet, the single-shot timer resumes dispatch after the
        // remaining milliseconds.
        if (const int64_t wait = m_transfer.QuietTimeLeft(); wait > 0) {
            m_quietTimer.start(int(wait));
            return;
        }
        const Request request = m_queue.TakeFirst();
        // A terminal request leaves 0 here, so no client's CAN can cancel it.
        m_busConnection = request.kind == KindClient ? request.connection : 0;
        // Start returning true means the request is on the bus; false means it did not fit a
        // frame.
        if (m_transfer.Start(request, m_settings.checksum))
            return;
        m_log.Message(QString("COMMAND TOO LONG: %1 Byte").arg(request.text.size()), true);
        const QByteArray tooLong = "<<COMMAND TOO LONG>>";
        if (request.kind == KindClient)
            DeliverClientReply(ReplyChunk{0, request.kind, request.connection, true, true, tooLong});
        else
            emit TerminalReply(tooLong, true);
        // The client that sent the rejected request may have nothing left queued and can now be
        // closed.
        CloseFinishedClients();
    }
}

void BusDispatcher::DeliverReply(const ReplyChunk &chunk)
{
    if (chunk.kind == KindClient) {
        // A waiting request goes on the line first: the station works on it while this reply goes out.
        if (chunk.complete && !m_closing)
            DispatchNextRequest();
        DeliverClientReply(chunk);
    } else {
        emit TerminalReply(chunk.text, chunk.firstPart);
        // Terminal replies are logged by size only.
        if (m_log.Wants(false))
            m_log.Message(QString("TO TERM: %1 Byte").arg(chunk.text.size()), false);
    }
    if (chunk.complete)
        BusFreed();
}

// The request on the bus is done with: the next goes, or a close that waited for it goes on.
void BusDispatcher::BusFreed()
{
    CloseFinishedClients();
    // A close that waited for the bus goes on instead of starting another request.
    if (m_closing)
        emit CloseRequested();
    else
        DispatchNextRequest();
}

// A client whose request was given up or dropped is told, as a message line.
void BusDispatcher::TellTimeout(const std::optional<ReplyChunk> &unanswered)
{
    // A request given up for the terminal produces no message.
    if (unanswered && unanswered->kind == KindClient)
        DeliverClientReply(*unanswered);
}

void BusDispatcher::DropQueue()
{
    while (!m_queue.IsEmpty()) {
        const Request request = m_queue.TakeFirst();
        // Each dropped request gets a complete first-part chunk holding TimeoutText.
        TellTimeout(ReplyChunk{0, request.kind, request.connection, true, true, BusTransfer::TimeoutText});
    }
}

namespace {

// CR LF pairs: the lines of a reply text.
qsizetype LineBreaks(QByteArrayView text)
{
    qsizetype n = 0;
    // Counts each LF directly after a CR, e.g. "a\r\nb\r\n" gives 2; starting at 1 keeps text[i -
    // 1] in range.
    for (qsizetype i = 1; i < text.size(); ++i)
        n += text[i] == '\n' && text[i - 1] == '\r';
    return n;
}

} // namespace

void BusDispatcher::DeliverClientReply(const ReplyChunk &chunk)
{
    QByteArray bytes;
    // Three bytes more for the leading CR LF and the closing SUB.
    bytes.reserve(chunk.text.size() + 3);
    if (chunk.firstPart)
        bytes.append("\r\n");
    bytes.append(chunk.text).append(Bus::SUB);
    // Its peer is read first: a send that fails drops the connection.
    const QString peer = m_log.Wants(false) ? m_clients.Peer(chunk.connection) : QString();
    if (m_clients.Send(chunk.connection, bytes)) {
        if (m_log.Wants(false))
            LogLine(m_log, LogTo::File) << "DATA TO: " << peer;
        // Counts reply lines only for sends that succeeded; a first part "a\r\nb" counts 1 for its
        // break and 1 for the CR LF put before it.
        m_repliesSent += LineBreaks(chunk.text) + (chunk.firstPart ? 1 : 0);
    }
}

void BusDispatcher::CancelTransfer()
{
    // The cancel pause blocks DispatchNextRequest until its step has run.
    m_transfer.Cancel();
    const bool toModem = m_port.InResponseMode();
    if (!toModem)
        emit TerminalEnter();   // what it queues goes on the bus after the pause
    m_cancelStep.Start(CancelPauseMs, [this, toModem] {
        // In response mode a CR goes to the modem after the pause; otherwise the queue resumes
        // after it.
        if (toModem)
            m_port.Write("\r", 1);
        else
            DispatchNextRequest();
    });
}

void BusDispatcher::Tick()
{
    // A lost line is retried before anything else, even during the baud search.
    if (m_lineLost)
        ReopenLostLine();
    if (m_adjusting) {
        // While the baud search runs, it replaces the status text and timeout handling on each
        // tick.
        AdjustmentStep();
        return;
    }
    const BusStatus s = m_transfer.Status();
    // The status shows the state, frames written, reply lines sent, timeouts and milliseconds
    // since the last bus activity.
    emit BusText(QString("%1 %2/%3/%4/%5").arg(StateName(s.state)).arg(s.framesWritten).arg(m_repliesSent)
                     .arg(s.timeouts).arg(programClock().tickMs() - s.lastActivity));
    // A modem that is dialling or hanging up suspends the bus timeout.
    if (m_port.ModulStatus() != moIdle)
        return;
    const BusTransfer::Timeout timeout = m_transfer.CheckTimeout(m_settings.ulanTimeout);
    if (!timeout.happened)
        return;
    // On a timeout the request on the bus and every queued one are answered with the timeout text.
    TellTimeout(timeout.unanswered);
    DropQueue();
    CloseFinishedClients();
    // With autoAbgleich the timeout toggles the baud search, which starts it if it was off.
    if (m_settings.autoAbgleich)
        ToggleAdjustment();
    if (m_closing)
        emit CloseRequested();
    else if (!m_adjusting)
        DispatchNextRequest();
}

void BusDispatcher::ToggleAdjustment()
{
    m_adjusting = !m_adjusting;
    // Capture follows the search state, so received bytes are collected only while it runs.
    m_transfer.SetCapture(m_adjusting);
    if (m_adjusting) {
        m_adjustStart = programClock().tickMs();
        m_log.Message("AUTO STARTED", true);
    } else {
        // Ending the search stops a probe waiting to be sent.
        m_adjustPause.Stop();
        DispatchNextRequest();
    }
}

// Each rate gets one bus timeout to answer the raw "VER" line.
void BusDispatcher::AdjustmentStep()
{
    // Each rate gets one full ulanTimeout after m_adjustStart, and nothing is checked while a
    // probe pause runs.
    if (m_adjustPause.Active() || programClock().tickMs() - m_adjustStart <= m_settings.ulanTimeout)
        return;
    if (IsVersionAnswer(m_transfer.TakeCapture())) {
        m_log.Message("Success: " + m_port.SeriString(), true);
        emit PortText(m_port.SeriString());
        emit DialogCaption(m_port.SeriString());
        // On success the current rate stays in m_settings, and CancelTransfer resumes the queue
        // after its pause.
        m_adjusting = false;
        m_transfer.SetCapture(false);
        CancelTransfer();
        return;
    }
    emit PortText("automatic adjustment");
    emit DialogCaption("Test: " + m_port.SeriString());
    // The next check waits a full timeout from now, so the probe pause falls inside that timeout.
    m_adjustStart = programClock().tickMs();
    m_baudIndex = NextBaudIndex(m_baudIndex);
    m_port.PurgeRx();
    m_port.PurgeTx();
    m_adjustPause.Start(AdjustPauseMs, [this] { ProbeNextRate(); });
}

void BusDispatcher::ProbeNextRate()
{
    // The rate is also written into m_settings, so Current() reports the rate that was found.
    m_settings.port.baudRate = TBaudRate(m_baudIndex);
    m_port.SetSettings(m_settings.port);
    m_log.Message("adjustment: " + m_port.SeriString(), true);
    // Written straight to the port rather than through m_transfer; the capture collects whatever
    // comes back.
    m_port.Write("VER\n", 4);
}

void BusDispatcher::DialOrHangUp(const QString &number)
{
    // Any active modem state turns the call into a hang-up rather than a new dial.
    if (m_port.ConnectStatus() == stOnLine || m_port.ModulStatus() != moIdle || m_port.Waiting())
        HangUp();
    else
        m_port.InitAndDial(number);
}

// An aborted dial leaves the line free at once.
void BusDispatcher::HangUp()
{
    HangUpOrAbort(m_port);
    DispatchNextRequest();
}

// The device has gone: it is closed, the request on the bus is given up, and a serial device
// is opened again every few seconds until it is back. A pseudo-terminal is not: its number goes
// to the next terminal opened, by anyone, and nothing tells that one from the line; the
// operator opens it again with Apply in the settings dialog.
void BusDispatcher::LineLost(const QString &error)
{
    // The device name is read before Close so the messages can name it.
    const QString device = m_port.Device();
    m_port.Close();
    m_log.Message(QString("LINE LOST: %1 (%2)").arg(device, error), true);
    if (IsPseudoTerminal(m_port.Identity())) {
        m_log.Message(QString("LINE CLOSED: %1 is a pseudo-terminal; Apply opens it again").arg(device), true);
    } else {
        m_lineLost = true;
        // The first reopen is tried only after ReopenIntervalMs.
        m_reopenAt = programClock().tickMs() + ReopenIntervalMs;
    }
    emit PortText("LINE LOST: " + device);
    // The request on the bus, if any, is answered with the timeout text.
    TellTimeout(m_transfer.LineLost());
    CloseFinishedClients();
    if (m_closing)
        emit CloseRequested();
}

void BusDispatcher::ReopenLostLine()
{
    if (m_port.Port() != 0) {
        m_lineLost = false;   // the operator opened a port meanwhile
        return;
    }
    // One try every ReopenIntervalMs; the next time is set before trying, so a failed try waits a
    // full interval.
    if (programClock().tickMs() < m_reopenAt)
        return;
    m_reopenAt = programClock().tickMs() + ReopenIntervalMs;
    QString refused;
    if (!m_port.ReopenSame(refused)) {
        // Said once for each reason, not on every try.
        if (refused != std::exchange(m_refused, refused))
            m_log.Message(QString("LINE REFUSED: %1 (%2)").arg(m_port.Device(), refused), true);
        return;
    }
    m_lineLost = false;
    m_refused.clear();
    m_log.Message("LINE BACK: " + m_port.Device(), true);
    emit PortText(m_port.SeriString());
    // The transfer starts afresh on the reopened line before the queue resumes.
    m_transfer.LineOpened();
    DispatchNextRequest();
}

void BusDispatcher::BindModemEvents()
{
    TRS232Modem &m = m_port;
    // OnCD passes false, so carrier changes reported by the port show only in the status; the
    // modem's ShowCarrierState chooses for itself whether to log.
    const auto carrier = [this](TSignalStat s, bool withLog) {
        if (withLog)
            m_log.Message("CD: " + SignalName(s), true);
        emit LineState(5, "CD " + SignalName(s));
    };
    m.OnDSR = [this](TSignalStat s) {
        m_log.Message("DSR " + SignalName(s), false);
        emit LineState(3, "DSR " + SignalName(s));
    };
    m.OnCTS = [this](TSignalStat s) {
        m_log.Message("CTS " + SignalName(s), false);
        emit LineState(4, "CTS " + SignalName(s));
    };
    m.OnCD = [carrier](TSignalStat s) { carrier(s, false); };
    m.ShowCarrierState = carrier;
    m.OnRING = [this](TSignalStat s) {
        const int64_t now = programClock().tickMs();
        // Rings within 2000 ms of the last logged ring are dropped: rings at 0, 1500 and 2100 ms
        // log at 0 and 2100, since 1500 does not move m_lastRing.
        if (now - m_lastRing < 2000)
            return;
        m_lastRing = now;
        m_log.Message("RING: " + SignalName(s), true);
        emit ModemStep(s == SignalOn ? "MODEM RING" : QString());
    };
    // During the baud search the flag is false, so the failed probes give quieter log lines.
    m.OnError = [this](const QString &error) { m_log.Message("SERI:" + error, !m_adjusting); };
    // The modem's steps: a log line, a status text of the settings dialog, and the state.
    const auto step = [this](const QString &logLine, const QString &status, ServerState state) {
        // Dumm leaves the transfer's state as it is.
        if (state != Dumm)
            m_transfer.ModemState(state);
        if (!logLine.isEmpty())
            m_log.Message(logLine, true);
        emit ModemStep(status);
    };
    m.OnStartDialing = [step](const QString &text) { step("START DIALING: " + text, "MODEM DIAL: " + text, ModDial); };
    m.OnDialTime = [step](int seconds) { step(QString(), QString("MODEM DIAL: %1 Sec.").arg(seconds), ModDial); };
    m.OnWaitTime = [step](int seconds) { step(QString(), QString("MODEM WAITTIME: %1 Sek.").arg(seconds), ModDial); };
    m.OnConnectTime = [step](int seconds) { step(QString(), QString("MODEM CONNECT: %1 Sec.").arg(seconds), Dumm); };
    m.OnTimeout = [step](const QString &line) { step("TIMEOUT " + line, "MODEM TIMEOUT", Dumm); };
    m.OnBusy = [step](const QString &) { step("BUSY", "MODEM BUSY", Dumm); };
    m.OnConnect = [this, step](const QString &line) {
        step(QString("%1 %2 %3").arg(StateName(ModCon)).arg(m_port.ConnectSpeed()).arg(line), "MODEM CONNECT", ModCon);
        // A connected modem line can now carry queued requests.
        DispatchNextRequest();
    };
    // Settings applied while the modem hung up reach the port once it is done.
    m.OnStepEnded = [this] {
        if (m_applyAfterHangUp)
            ApplyNow(*std::exchange(m_applyAfterHangUp, std::nullopt));
        else
            DispatchNextRequest();
    };
    m.OnDisconnect = [step](const QString &line) {
        step(QString("%1 %2").arg(StateName(ModDC), line), "MODEM DISCONNECT", ModDC);
    };
}
