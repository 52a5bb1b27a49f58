#pragma once
// The requests of all clients and of the terminal, one at a time: each asker (a client
// connection, or the terminal) takes its turn in rotation, and an asker's requests keep their
// order. A client holds at most MaxPerConnection waiting requests, so none can starve the others.

#include <QByteArray>
#include <QString>
#include <deque>
#include <unordered_map>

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
    static constexpr int MaxPerConnection = 32;

    // False when the client already has MaxPerConnection requests waiting.
    bool Push(Request request);
    // The oldest request of the asker whose turn it is.
    Request TakeFirst();
    bool IsEmpty() const { return m_turns.empty(); }
    int Count() const { return m_count; }
    int Waiting(quint64 connection) const;
    void Clear();

private:
    static quint64 Asker(const Request &r) { return r.kind == KindClient ? r.connection : 0; }
    static constexpr size_t MaxEmptyKept = 64;

    std::unordered_map<quint64, std::deque<Request>> m_waiting;   // by asker; 0 the terminal
    std::deque<quint64> m_turns;       // the askers with requests waiting, next turn first
    int m_count = 0;
};
