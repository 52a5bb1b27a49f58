/*
 * Sends framed commands to the server strictly one at a time and hands each reply to the window
 * that asked for it. QueueCommand frames a command and appends it, then posts a pump.
 * PumpCommandQueue writes the head only when nothing is in flight and the link is connected, and
 * records it in m_inFlight. Received cuts incoming text into frames at each SUB character.
 * HandleFrame sets aside credential requests and what remains of an aborted reply, and RouteReply
 * passes the rest to the window keyed by m_inFlight.Key. TimerTick supervises the reply timeout
 * and moves due periodic commands into the queue.
 */
#include "ServerSession.h"

#include "Clock.h"
#include "CodePage.h"
#include "CommandFrames.h"
#include "PasswordMask.h"
#include "ReplyReceiver.h"
#include "WindowRegistry.h"

#include <exception>

// Both ticks start at construction, so the first TimerTick measures its timeouts from now rather
// than from zero.
ServerSession::ServerSession(SessionLink &link)
    : m_link(link), m_sendTick(programClock().tickMs()), m_receiveTick(m_sendTick)
{
}

QString ServerSession::Hex(int32_t key)
{
    // The cast to unsigned makes a negative key print as plain hex digits instead of with a minus
    // sign, e.g. -1 gives "FFFFFFFF".
    return QString::number(uint32_t(key), 16).toUpper();
}

void ServerSession::QueueChildCommand(int32_t key, const QString &text, uint8_t flag)
{
    m_link.writeLog(QStringLiteral("Childsenden"));
    QueueCommand(key, text, flag);
}

void ServerSession::QueueOneWayCommand(const QString &text)
{
    m_link.writeLog(QStringLiteral("Einbahn"));
    // With key 0, RouteReply finds no window, logs "MDI-FORM NOT FOUND" and clears Busy, so the
    // reply is dropped without blocking the queue.
    QueueCommand(0, text, 0);
}

void ServerSession::QueueCommand(int32_t key, const QString &text, uint8_t flag)
{
    if (m_closed)
        return;
    CommandRecord record;
    record.Key = key;
    record.Flag = flag;
    // The framing is fixed at queue time from the text, the flag and the current Mode, so a
    // command queued before a Mode change keeps the old framing.
    record.Text = RequestFrame(text, flag, Mode);
    m_queue.Add(record);
    m_link.writeLog(QStringLiteral("TO LIST: %1 -> from %2").arg(MaskPassword(record.Text), Hex(key)));
    // Sending is deferred to the event loop, so several commands queued in one turn still leave in
    // queue order.
    m_link.postSendNext();
}

void ServerSession::QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs)
{
    // Key 0 is refused. A key already in the list has its text and period replaced and its timer
    // restarted, so each key has at most one periodic entry.
    if (m_closed || key == 0)
        return;
    const int64_t now = programClock().tickMs();
    for (CommandRecord &r : m_periodic) {
        if (r.Key == key) {
            r.Text = PeriodicFrame(text);
            r.Tick = now;
            r.Value = periodMs;
            return;
        }
    }
    CommandRecord record;
    record.Key = key;
    record.Value = periodMs;
    record.Tick = now;
    record.Text = PeriodicFrame(text);
    m_periodic.Add(record);
    m_link.writeLog(QStringLiteral("TO TIME-LIST: %1 -> from %2").arg(MaskPassword(record.Text), Hex(key)));
}

void ServerSession::CancelPeriodicCommand(int32_t key)
{
    if (m_closed)
        return;
    int found = -1;
    // The scan stops at the first match; key 0 never matches and is logged with found flag 0.
    for (int i = 0; key != 0 && i < m_periodic.Count() && found < 0; ++i)
        if (m_periodic.at(i).Key == key)
            found = i;
    m_link.writeLog(QStringLiteral("CANCEL CHANNEL: %1/%2").arg(key).arg(found >= 0 ? 1 : 0));
    if (found >= 0)
        m_periodic.Delete(found);
}

void ServerSession::PumpCommandQueue()
{
    // A command waits in the queue while the line is busy or the socket is not connected.
    if (m_inFlight.Busy || m_queue.isEmpty() || !m_link.linkConnected())
        return;
    // The head is copied because it is deleted from the queue below, after m_inFlight has taken
    // its fields.
    const CommandRecord head = m_queue.at(0);
    const QString lower = head.Text.toLower();
    // "lonneu" inside a command with '=' arms the flag. The next command without '=' that contains
    // "lontype## **" then waits two seconds, blocking, before it is written.
    if (!lower.contains(QLatin1Char('='))) {
        if (m_lonResetPending && lower.contains(QLatin1String("lontype## **"))) {
            programClock().pause(2000);   // the station re-initialises its LON part after "lonneu"
            m_lonResetPending = false;
        }
    } else if (lower.contains(QLatin1String("lonneu"))) {
        m_lonResetPending = true;
    }
    m_link.linkWrite(UnicodeToAnsi(head.Text));
    const QString shown = MaskPassword(head.Text);
    m_link.showCommand(shown);
    m_link.writeLog(QStringLiteral("TO SVR : %1 -> %2").arg(Hex(head.Key), shown));
    m_inFlight = {true, head.Flag, head.Key, head.Value, head.Text};
    m_queue.Delete(0);
    // The send tick is reset and the restart mark cleared, so the timeout for this command is
    // measured from this write.
    m_sendTick = programClock().tickMs();
    m_waitRestarted = false;
}

bool ServerSession::HasQueued(int32_t key) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [key](const CommandRecord &r) { return r.Key == key; });
}

void ServerSession::TimerTick()
{
    const int64_t now = programClock().tickMs();
    // Both the time since sending and the time since the last byte must exceed ReplyTimeout.
    // Example with 20000: sent at 0, a byte at 15000, then at 30000 there is no timeout yet. At
    // 35001 the wait is restarted, and a give-up follows after another 20000 ms only if no byte
    // arrives meanwhile, since NoteReceive clears m_waitRestarted.
    if (m_inFlight.Busy && now - m_sendTick > ReplyTimeout && now - m_receiveTick > ReplyTimeout) {
        // The server drops a request that timed out on the bus, so a second timeout without a
        // byte gives the command up instead of blocking every window.
        if (m_waitRestarted) {
            GiveUpInFlight();
        } else {
            m_receiveTick = now;
            m_waitRestarted = true;
            m_link.writeLog(QStringLiteral("TIMEOUT RESET: %1").arg(m_queue.Count()));
        }
    }
    for (int i = 0; i < m_periodic.Count(); ++i) {
        CommandRecord &r = m_periodic.at(i);
        // A periodic command is queued again only after its period has passed and while no copy of
        // it waits, so a slow server does not pile up copies. Its Value travels into m_inFlight,
        // and its low 16 bits reach the window.
        if (r.Tick + r.Value < now && !HasQueued(r.Key)) {
            r.Tick = now;
            m_queue.Add(r);
            m_link.writeLog(QStringLiteral("FROM TIMER%1: %2 HANDLE %3").arg(i + 1).arg(MaskPassword(r.Text), Hex(r.Key)));
        }
    }
    m_link.postSendNext();
}

// Every registered window that is a ReplyReceiver gets StationTimeout queued rather than called
// directly, so it runs after this tick has finished.
void ServerSession::GiveUpInFlight()
{
    // The command is not sent again: a write repeated later would change a station twice.
    m_inFlight = {};
    m_waitRestarted = false;
    m_abortedReply.reset();
    m_link.writeLog(QStringLiteral("TIMEOUT CANCEL! Commands: %1 Buffer: %2").arg(m_queue.Count()).arg(m_input.size()));
    for (const auto &[id, window] : WindowRegistry::instance().windows())
        if (auto *receiver = dynamic_cast<ReplyReceiver *>(window.data()))
            QMetaObject::invokeMethod(window.data(), [receiver] { receiver->StationTimeout(); }, Qt::QueuedConnection);
}

QString ServerSession::TimesText() const
{
    return QStringLiteral("T: %1 %2 %3 %4")
        .arg(m_replyLineCount)
        .arg(m_periodic.Count())
        .arg(m_queue.Count())
        .arg((programClock().tickMs() - m_receiveTick) / 1000);
}

std::optional<int64_t> ServerSession::WaitingSeconds() const
{
    const int64_t waited = programClock().tickMs() - m_sendTick;
    // Under a second gives nullopt; for example, 2500 ms waited gives 2.
    if (!m_inFlight.Busy || waited < 1000)
        return std::nullopt;
    return waited / 1000;
}

// Remembers the aborted command's Flag so the rest of its reply is swallowed, and clears Busy so
// the first prompt can be sent at once. Both prompts carry the aborted command's key, so their
// replies go to the same window.
void ServerSession::AbortTransfer()
{
    if (m_link.linkConnected())
        m_link.linkWrite(AbortFrame);
    programClock().pause(10);
    if (m_inFlight.Busy)
        m_abortedReply = m_inFlight.Flag;
    m_strayPrompt = false;
    m_inFlight.Busy = false;
    const int32_t key = m_inFlight.Key;
    const QString prompt{QChar(Ctl::CR)};
    QueueCommand(key, prompt, 1);
    // The first prompt leaves before the pause: the end of the aborted reply, taken as its reply,
    // would otherwise send the second right behind it, and the server reads both as one request.
    PumpCommandQueue();
    programClock().pause(100);
    QueueCommand(key, prompt, 1);
}

// The periodic list and m_closed survive a new attempt; only the queue, the command in flight, the
// abort state and the input are dropped.
void ServerSession::StartConnection(int mode)
{
    m_queue.Clear();
    m_inFlight = {};
    m_waitRestarted = false;
    m_abortedReply.reset();
    m_strayPrompt = false;
    m_input.clear();
    Mode = mode;
}

bool ServerSession::TakeLoginTurn()
{
    // Returns true at most once per connection made in mode 10, because Mode is set to 0 here.
    if (Mode != 10)
        return false;
    Mode = 0;
    return true;
}

void ServerSession::NoteReceive()
{
    m_receiveTick = programClock().tickMs();
    m_waitRestarted = false;
}

void ServerSession::Received(const QByteArray &bytes)
{
    NoteReceive();
    QByteArray text = bytes;
    text.replace('\0', QByteArray());   // the link carries text; a NUL must not merge replies
    // The search starts at the old end because everything before it was scanned in an earlier
    // read.
    qsizetype from = m_input.size();   // what was there before holds no SUB
    m_input += AnsiToUnicode(text);
    // A window that fails on one frame must not keep the later frames of this read waiting
    // (they would merge with the next read): all are delivered, then the first error is raised.
    std::exception_ptr failure;
    qsizetype end;
    // Each SUB ends one frame. Text after the last SUB stays in m_input and is completed by a
    // later read.
    while ((end = m_input.indexOf(QChar(Ctl::SUB), from)) >= 0) {
        const QString frame = m_input.left(end);
        m_input.remove(0, end + 1);
        from = 0;
        try {
            HandleFrame(frame);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // A partial frame grown beyond InputBufferCap (1 << 20 characters) is thrown away whole and
    // logged.
    if (m_input.size() > InputBufferCap) {
        m_link.writeLog(QStringLiteral("INPUT BUFFER FULL: %1 characters dropped").arg(m_input.size()));
        m_input.clear();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void ServerSession::HandleFrame(const QString &frame)
{
    m_link.writeLog(QStringLiteral("EMPFANG: %1").arg(MaskPassword(frame)));
    // Credential requests skip reply routing and leave the command in flight untouched.
    if (const auto hint = CredentialRequestHint(frame)) {
        m_link.credentialRequest(*hint);
        return;
    }
    m_replyLines = SplitReplyLines(frame);
    m_replyLineCount += int(m_replyLines.size());
    const bool promptAlone = IsPromptAlone(m_replyLines);
    // While an aborted reply is pending, every frame other than a lone prompt is swallowed. The
    // state ends once that frame completes a reply under the aborted command's Flag.
    if (m_abortedReply && !promptAlone) {
        if (IsReplyComplete(m_replyLines, *m_abortedReply))
            m_abortedReply.reset();
        m_link.writeLog(QStringLiteral("ABORTED: %1 Zeil.").arg(m_replyLines.size()));
        return;
    }
    // A lone prompt during an abort is taken as the end of the aborted reply, and one prompt is
    // then marked as left over. The next lone prompt is swallowed if nothing is in flight or the
    // command in flight has Flag 0.
    if (m_abortedReply) {
        m_abortedReply.reset();
        m_strayPrompt = true;
    } else if (m_strayPrompt && promptAlone && (!m_inFlight.Busy || m_inFlight.Flag == 0)) {
        m_strayPrompt = false;
        m_link.writeLog(QStringLiteral("ABORTED: %1 Zeil.").arg(m_replyLines.size()));
        return;
    }
    RouteReply(IsReplyComplete(m_replyLines, m_inFlight.Flag));
}

void ServerSession::RouteReply(bool complete)
{
    // Key 0 never looks up a window. The key stays in m_inFlight after the reply, so late frames
    // of the same reply still find the window.
    QObject *window = m_inFlight.Key != 0 ? WindowRegistry::instance().find(m_inFlight.Key) : nullptr;
    if (!window) {
        m_link.writeLog(QStringLiteral("MDI-FORM NOT FOUND: %1").arg(Hex(m_inFlight.Key)));
        // Busy is cleared even without a window, so the queue does not stall on an orphaned reply.
        m_inFlight.Busy = false;
        return;
    }
    // A reply of several frames keeps Busy set until IsReplyComplete accepts a frame, so nothing
    // else is sent in between.
    m_inFlight.Busy = !complete;
    m_link.writeLog(QStringLiteral("TO FORM: %1 -> %2 Zeil.").arg(Hex(m_inFlight.Key)).arg(m_replyLines.size()));
    // Only the first three lines are logged, each masked.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, m_replyLines.size()); ++i)
        m_link.writeLog(QStringLiteral("TO FORM: %1").arg(MaskPassword(m_replyLines.at(i))));
    if (auto *receiver = dynamic_cast<ReplyReceiver *>(window))
        receiver->StationReply(m_replyLines, m_inFlight.Value & 0xFFFF);
}

void ServerSession::Close()
{
    // After this the Queue methods return at once. The command in flight and the input buffer are
    // left as they are.
    m_closed = true;
    m_queue.Clear();
    m_periodic.Clear();
    m_replyLines.clear();
}
