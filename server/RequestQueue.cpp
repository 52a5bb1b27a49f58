#include "RequestQueue.h"

#include <algorithm>

QString KindName(int kind)
{
    static const char *names[] = {"TERM", "OXAWIN", "EXCEL", "OXAVISU", "TCPIPSVR"};
    return kind >= 0 && kind <= 4 ? names[kind] : QString::number(kind);
}

bool RequestQueue::Push(Request request)
{
    if (request.kind == KindClient) {
        const auto waiting = std::count_if(m_requests.begin(), m_requests.end(), [&](const Request &r) {
            return r.kind == KindClient && r.connection == request.connection;
        });
        if (waiting >= MaxPerConnection)
            return false;
    }
    if (request.kind == KindTerminal)
        request.mode = 1;
    m_requests.push_back(std::move(request));
    return true;
}

Request RequestQueue::TakeFirst()
{
    Request r = std::move(m_requests.front());
    m_requests.pop_front();
    return r;
}
