/*
 * Runs one request at a time on the serial port. Start writes the frame; Receive and ReceiveBytes
 * feed arriving bytes to ParseBusReply and emit ReplyReady with each part and the final answer.
 * CheckTimeout, called from outside, gives up a request whose station fell silent. After a failed,
 * overflowed or given-up request the line settles: the next Start purges the input, and
 * QuietTimeLeft tells how long the line must still stay quiet. Bytes that arrive while m_cur.ready
 * is set go to the capture, OnIdleBytes and TerminalEcho.
 */
#include "BusTransfer.h"

#include "Clock.h"
#include "RS232Hdl.h"
#include "ServerLog.h"

QString StateName(ServerState state)
{
    static const char *names[] = {"Dumm", "Idle", "ULANWait", "ULANTOut", "ULANAbgl",
                                  "ULANCan", "ModDial", "ModCon", "ModDC"};
    return names[state];
}

BusTransfer::BusTransfer(TRS232Main &port, ServerLog &log, QObject *parent)
    : QObject(parent), m_port(port), m_log(log), m_lastActivity(programClock().tickMs())
{
}

bool BusTransfer::Start(const Request &request, bool checksum)
{
    const QByteArray frame = BuildRequestFrame(request.text, request.mode, checksum);
    // An oversized frame is refused before anything changes, so a request already on the bus keeps
    // its state.
    if (frame.size() > Bus::MaxFrame)
        return false;
    m_cur = Current{};
    m_cur.serial = ++m_serial;
    m_cur.kind = request.kind;
    m_cur.connection = request.connection;
    m_cur.frame = frame;
    m_cur.firstPart = true;
    m_cur.ready = false;
    m_reply = ReplyState{};
    m_reply.mode = request.mode;
    m_readCom.Reset();
    // Only the first Start after a settle purges, so late bytes of the given-up reply cannot start
    // the new one.
    if (std::exchange(m_settling, false))
        m_port.PurgeRx();
    m_settleWait.Stop();
    m_lastActivity = programClock().tickMs();
    if (m_log.Wants(false))
        LogLine(m_log, LogTo::File) << "TO ULAN: " << KindName(request.kind) << " " << LogLine::Command{frame};
    WriteRequestFrame();
    return true;
}

void BusTransfer::WriteRequestFrame()
{
    // Clearing here drops a NAK or a bad frame before a resend, so the parser again expects ACK
    // first; m_framesWritten counts resends too.
    m_reply.received.clear();
    m_cur.writeTime = m_lastActivity = programClock().tickMs();
    const int written = m_port.Write(m_cur.frame.constData(), int(m_cur.frame.size()));
    if (m_log.Wants(LogTo::CheckMemo))
        LogLine(m_log, LogTo::CheckMemo) << "WRITECOM: " << m_cur.frame.size() << " " << written << "->"
                                         << LogLine::Command{m_cur.frame};
    if (m_log.WantsBusTraffic())
        m_log.BusTrafficLine(KindName(m_cur.kind), m_cur.frame);
    m_state = ULANWait;
    ++m_framesWritten;
}

// The reply chunk to hand on; a complete one ends the request.
ReplyChunk BusTransfer::Finish(QByteArray text, bool complete)
{
    ReplyChunk chunk{m_cur.serial, m_cur.kind, m_cur.connection, m_cur.firstPart, complete, std::move(text)};
    m_cur.firstPart = false;
    if (complete) {
        // Once ready, later bytes take ReceiveBytes' idle path instead of the parser.
        m_cur.ready = true;
        m_reply.received.clear();
    }
    return chunk;
}

void BusTransfer::Receive(int count)
{
    ReceiveBytes(m_port.ReadAll(count));
}

void BusTransfer::ReceiveBytes(QByteArray batch)
{
    m_lastActivity = programClock().tickMs();
    if (!m_cur.ready) {
        TakeReply(std::move(batch));
        return;
    }
    // No request is on the bus.
    if (m_capturing)
        m_capture = (m_capture + batch.toUpper()).right(Bus::MaxReceive);
    if (OnIdleBytes)
        OnIdleBytes(batch);
    emit TerminalEcho(batch);
}

// The batch goes into the receive buffer as far as it has room, the reply's complete lines taken
// out as they come: a long reply never fills it however large the batch, a line that does is cut
// off. Each reply chunk is handed on once the request's state is settled.
void BusTransfer::TakeReply(QByteArray batch)
{
    // Any reply byte, one after a CAN included, puts the state back to waiting.
    m_state = ULANWait;
    // The count passed on is the whole batch, taken before the cut at a zero byte.
    const qsizetype received = batch.size();
    // A zero byte ends what is taken from a batch.
    if (const qsizetype zero = batch.indexOf('\0'); zero >= 0)
        batch.truncate(zero);
    m_readCom.Write(m_log, received, batch);
    const ParserLog log([this](const QString &text, LogTo to) { m_log.Message(text, to); }, [this](LogTo to) { return m_log.Wants(to); });
    for (qsizetype pos = 0;;) {
        // Example: with 8000 bytes held and a 500-byte batch, 192 are taken. If the parser then
        // removes complete lines, the loop takes more; if it waits, Overflow reports 8500 bytes.
        const qsizetype taken = std::min(Bus::MaxReceive - m_reply.received.size(), batch.size() - pos);
        m_reply.received.append(batch.constData() + pos, taken);
        pos += taken;
        const qsizetype left = batch.size() - pos;
        switch (ParseBusReply(m_reply, log)) {
        case ParseOutcome::Wait:
            if (left > 0)
                Overflow(m_reply.received.size() + left);
            return;
        case ParseOutcome::Resend:
            // The rest of the batch is dropped along with the old reply.
            WriteRequestFrame();
            return;
        case ParseOutcome::PartReady:
            emit ReplyReady(Finish(std::exchange(m_reply.replyText, {}), false));
            if (left == 0)
                return;
            break;
        case ParseOutcome::Accepted:
            // Accepted frees the line at once, while Failed settles first so leftover station
            // bytes die away before the next request.
            m_state = Idle;
            emit ReplyReady(Finish(std::exchange(m_reply.replyText, {}), true));
            return;
        case ParseOutcome::Failed:
            Settle();
            emit ReplyReady(Finish(std::exchange(m_reply.replyText, {}), true));
            return;
        }
    }
}

// The receive buffer is full and more has come: the reply is cut off.
void BusTransfer::Overflow(qsizetype bytes)
{
    m_log.Message(QString("RECEIVE OVERFLOW: %1 Byte").arg(bytes), true);
    m_port.PurgeRx();
    Settle();
    emit ReplyReady(Finish("<<UNDEFINED>>", true));
}

void BusTransfer::Cancel()
{
    // Resetting both times makes the timeout count from the CAN.
    m_cur.writeTime = m_lastActivity = programClock().tickMs();
    m_reply.received.clear();
    const char can = Bus::CAN;
    m_port.Write(&can, 1);
    m_port.PurgeRx();
    m_state = ULANCan;
}

BusTransfer::Timeout BusTransfer::CheckTimeout(int timeoutMs)
{
    const int64_t now = programClock().tickMs();
    // A cancelled transfer times out too: a station silent after CAN would hold the bus.
    const bool waiting = (m_state == ULANWait || m_state == ULANCan) && !m_cur.ready;
    if (!waiting || now - m_lastActivity <= timeoutMs)
        return {};
    m_state = ULANTOut;
    m_log.Message(QString("%1 %2/%3/%4").arg(StateName(ULANTOut)).arg(m_port.InQueue())
                      .arg(now - m_lastActivity).arg(timeoutMs), true);
    // GiveUp runs before Settle and the purges, while the current request is still there to be
    // answered.
    Timeout timeout{true, GiveUp()};
    Settle();
    ++m_timeouts;
    m_port.PurgeRx();
    m_port.PurgeTx();
    m_log.BusTrafficLine(StateName(ULANTOut), m_reply.received);
    return timeout;
}

// Ends the request on the bus; the asker's answer when it had none yet.
std::optional<ReplyChunk> BusTransfer::GiveUp()
{
    std::optional<ReplyChunk> unanswered;
    // A request already answered in full gets no second reply.
    if (!m_cur.ready)
        unanswered = Finish(TimeoutText, true);
    m_cur = Current{};
    m_reply = ReplyState{};
    return unanswered;
}

void BusTransfer::Settle()
{
    m_lastActivity = m_givenUpAt = programClock().tickMs();
    m_settling = true;
    m_settleWait.Start(MaxSettleMs, [this] {
        // Idle is set only if no one else changed the state meanwhile and no new request has
        // started.
        if (m_state == ULANWait && m_cur.ready)
            m_state = Idle;
    }, [this] { return QuietTimeLeft() == 0; });
}

int64_t BusTransfer::QuietTimeLeft() const
{
    if (!m_settling)
        return 0;
    // Each received byte pushes the end to QuietGapMs after it, but never past MaxSettleMs after
    // the give-up.
    const int64_t end = std::min(m_lastActivity + QuietGapMs, m_givenUpAt + MaxSettleMs);
    return std::max<int64_t>(end - programClock().tickMs(), 0);
}

void BusTransfer::LineOpened()
{
    m_state = Idle;
}

std::optional<ReplyChunk> BusTransfer::LineLost()
{
    m_state = Dumm;
    return GiveUp();
}

void BusTransfer::ModemState(ServerState state)
{
    m_state = state;
    if (state == ModCon || state == ModDC)
        m_reply.received.clear();
}

BusStatus BusTransfer::Status() const
{
    return BusStatus{m_state, m_framesWritten, m_timeouts, m_lastActivity, m_cur.ready};
}

void BusTransfer::SetCapture(bool on)
{
    m_capturing = on;
    // Each switch empties the capture; switching off leaves any state other than ULANAbgl as it
    // is.
    m_capture.clear();
    if (on)
        m_state = ULANAbgl;
    else if (m_state == ULANAbgl)
        m_state = Idle;
}

QByteArray BusTransfer::TakeCapture()
{
    return std::exchange(m_capture, {});
}
