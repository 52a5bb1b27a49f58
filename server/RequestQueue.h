#pragma once
// The requests of all clients and of the terminal, served one at a time in arrival order.

#include <QByteArray>
#include <QString>
#include <deque>

enum RequestKind { KindTerminal = 0, KindClient = 4 };
QString KindName(int kind);            // "TERM", "OXAWIN", "EXCEL", "OXAVISU", "TCPIPSVR"

struct Request
{
    int kind = KindClient;
    int mode = 0;                      // 0 one-frame reply, 1 lines up to the prompt
    quint64 connection = 0;            // the asking client (kind 4)
    QByteArray text;
};

class RequestQueue
{
public:
    static constexpr int MaxPerConnection = 1000;

    // False when the client already has MaxPerConnection requests waiting.
    bool Push(Request request);
    Request TakeFirst();
    bool IsEmpty() const { return m_requests.empty(); }
    int Count() const { return int(m_requests.size()); }
    void Clear() { m_requests.clear(); }

private:
    std::deque<Request> m_requests;
};
