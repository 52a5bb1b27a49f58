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
    if (std::exchange(m_settling, false))
        m_port.PurgeRx();
    m_lastActivity = programClock().tickMs();
    if (m_log.Wants(false))
        LogLine(m_log, LogTo::File) << "TO ULAN: " << KindName(request.kind) << " " << LogLine::Command{frame};
    WriteRequestFrame();
    return true;
}

void BusTransfer::WriteRequestFrame()
{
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
        m_cur.ready = true;
        m_reply.received.clear();
    }
    return chunk;
}

void BusTransfer::Receive(int count)
{
    QByteArray idle;                  // bytes while no request is on the bus
    // The request's state is settled before anyone hears of it.
    if (const std::optional<ReplyChunk> chunk = Take(count, idle))
        emit ReplyReady(*chunk);
    if (!idle.isEmpty()) {
        if (OnIdleBytes)
            OnIdleBytes(idle);
        emit TerminalEcho(idle);
    }
}

std::optional<ReplyChunk> BusTransfer::Take(int count, QByteArray &idle)
{
    m_lastActivity = programClock().tickMs();
    QByteArray batch = m_port.ReadAll(count);
    if (m_cur.ready) {
        if (m_capturing)
            m_capture = (m_capture + batch.toUpper()).right(Bus::MaxReceive);
        idle = std::move(batch);
        return std::nullopt;
    }
    m_state = ULANWait;
    const qsizetype received = batch.size();
    // A zero byte ends what is taken from a batch.
    if (const qsizetype zero = batch.indexOf('\0'); zero >= 0)
        batch.truncate(zero);
    m_readCom.Write(m_log, received, batch);
    m_reply.received += batch;
    if (m_reply.received.size() > Bus::MaxReceive) {
        m_log.Message(QString("RECEIVE OVERFLOW: %1 Byte").arg(m_reply.received.size()), true);
        m_port.PurgeRx();
        Settle();
        return Finish("<<UNDEFINED>>", true);
    }
    const ParserLog log([this](const QString &text, LogTo to) { m_log.Message(text, to); }, [this](LogTo to) { return m_log.Wants(to); });
    switch (ParseBusReply(m_reply, log)) {
    case ParseOutcome::Wait:
        break;
    case ParseOutcome::Resend:
        WriteRequestFrame();
        break;
    case ParseOutcome::PartReady:
        return Finish(std::exchange(m_reply.replyText, {}), false);
    case ParseOutcome::Accepted:
        m_state = Idle;
        return Finish(std::exchange(m_reply.replyText, {}), true);
    case ParseOutcome::Failed:
        Settle();
        return Finish(std::exchange(m_reply.replyText, {}), true);
    }
    return std::nullopt;
}

void BusTransfer::Cancel()
{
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
    const bool waiting = m_state == ULANWait || (m_state == ULANCan && !m_cur.ready);
    if (!waiting || now - m_lastActivity <= timeoutMs)
        return {};
    m_state = ULANTOut;
    m_log.Message(QString("%1 %2/%3/%4").arg(StateName(ULANTOut)).arg(m_port.InQueue())
                      .arg(now - m_lastActivity).arg(timeoutMs), true);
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
}

int64_t BusTransfer::QuietTimeLeft() const
{
    if (!m_settling)
        return 0;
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
