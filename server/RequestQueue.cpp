/*
 * Serves requests in rotation: m_turns holds each asker with waiting requests once. TakeFirst
 * takes from the front asker and puts it back at the end if it still has requests, so askers
 * alternate while each asker's own requests stay in order.
 */
#include "RequestQueue.h"

QString KindName(int kind)
{
    static const char *names[] = {"TERM", "OXAWIN", "EXCEL", "OXAVISU", "TCPIPSVR"};
    // Kinds 0 to 4 have names; any other kind, such as 7, gives "7".
    return kind >= 0 && kind <= 4 ? names[kind] : QString::number(kind);
}

bool RequestQueue::Push(Request request)
{
    // An asker's emptied queue is kept for its next request; those of askers gone are cleared
    // out once there are many.
    if (m_waiting.size() > m_turns.size() + MaxEmptyKept)
        std::erase_if(m_waiting, [](const auto &waiting) { return waiting.second.empty(); });
    // All terminal requests share asker 0.
    const quint64 asker = Asker(request);
    std::deque<Request> &waiting = m_waiting[asker];
    // Only client requests are capped; the terminal's are not.
    if (request.kind == KindClient && waiting.size() >= size_t(MaxPerConnection))
        return false;
    if (request.kind == KindTerminal)
        request.mode = 1;
    // An asker joins the rotation only with its first waiting request.
    if (waiting.empty())
        m_turns.push_back(asker);
    waiting.push_back(std::move(request));
    ++m_count;
    return true;
}

Request RequestQueue::TakeFirst()
{
    // Must not be called when IsEmpty() is true.
    const quint64 asker = m_turns.front();
    m_turns.pop_front();
    const auto it = m_waiting.find(asker);
    Request r = std::move(it->second.front());
    it->second.pop_front();
    if (!it->second.empty())
        m_turns.push_back(asker);
    --m_count;
    return r;
}

int RequestQueue::Waiting(quint64 connection) const
{
    const auto it = m_waiting.find(connection);
    return it == m_waiting.end() ? 0 : int(it->second.size());
}

void RequestQueue::Clear()
{
    m_waiting.clear();
    m_turns.clear();
    m_count = 0;
}
