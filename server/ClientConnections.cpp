#include "ClientConnections.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/resource.h>

ClientLine TakeClientLine(QByteArray &partial, const QByteArray &bytes)
{
    ClientLine line;
    const bool wasCut = partial.size() > MaxClientLine;
    partial += bytes;
    if (partial.isEmpty())
        return line;
    const char last = partial.back();
    const bool ended = last == '\n' || last == '\r' || last == 0x1A;
    // Past the cap the rest of a line is dropped up to its end; one byte more than the cap marks
    // the line as cut. Its end makes it a request of the part kept, too long for the bus.
    const bool cut = partial.size() > MaxClientLine;
    if (cut)
        partial.truncate(MaxClientLine + 1);
    if (!ended) {
        if (cut && !wasCut)
            line.kind = ClientLine::Overflow;
        return line;
    }
    QByteArray whole = std::exchange(partial, QByteArray());
    if (cut)
        whole.truncate(MaxClientLine);
    else if (whole.size() == 3 && whole.at(0) == 0x03 && whole.indexOf(0x1A) == 2) {
        line.kind = ClientLine::Control;
        line.control = whole.at(1);
        return line;
    }
    line.kind = ClientLine::Request;
    line.mode = whole.contains('\r') ? 1 : 0;
    for (char c : whole)
        if (c != '\r' && c != '\n' && c != 0x1A)
            line.text.append(c);
    return line;
}

char TakeLeadingControl(const QByteArray &partial, QByteArray &bytes)
{
    if (!partial.isEmpty() || bytes.size() < 3 || bytes.at(0) != 0x03 || bytes.at(1) == 0 || bytes.at(2) != 0x1A)
        return 0;
    const char control = bytes.at(1);
    bytes.remove(0, 3);
    return control;
}

QString PeerText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

bool IsLocalPeer(const QString &peer)
{
    return peer == "127.0.0.1" || peer == "::1" || peer == "::ffff:127.0.0.1";
}

ClientConnections::ClientConnections(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ClientConnections::HandleConnect);
}

ClientConnections::~ClientConnections()
{
    CloseAll();
}

int MaxClientsFor(long limit, int open)
{
    constexpr long margin = 64;
    return int(std::clamp(limit - open - margin, 0L, long(1) << 20));
}

long DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1L << 20;
    return long(limit.rlim_cur);
}

int OpenDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

bool ClientConnections::Listen(quint16 port)
{
    m_maxClients = MaxClientsFor(DescriptorLimit(), OpenDescriptors());
    // A burst of connects waits in the kernel instead of being dropped and retried.
    m_server->setListenBacklogSize(std::max(m_maxClients, 50));
    return m_server->listen(QHostAddress::Any, port);
}

quint16 ClientConnections::ServerPort() const
{
    return m_server->serverPort();
}

QString ClientConnections::ErrorString() const
{
    return m_server->errorString();
}

QString ClientConnections::Peer(quint64 id) const
{
    const auto it = m_clients.find(id);
    return it == m_clients.end() ? QString() : it->second.peer;
}

bool ClientConnections::Send(quint64 id, const QByteArray &bytes)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return false;
    QTcpSocket *socket = it->second.socket;
    const qint64 unsent = socket->bytesToWrite() + bytes.size();
    if (unsent > MaxClientOutput) {
        // A client that does not read would make the server hold its replies without end.
        emit OutputOverflow(it->second.peer, unsent);
        socket->abort();   // its disconnect removes the entry
        return false;
    }
    socket->write(bytes);
    return true;
}

void ClientConnections::CloseAll()
{
    m_server->close();
    for (auto &[id, client] : m_clients) {
        client.socket->disconnect(this);
        client.socket->abort();
        client.socket->deleteLater();
    }
    m_clients.clear();
}

void ClientConnections::HandleConnect()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (Count() >= m_maxClients) {
            const QString peer = PeerText(socket->peerAddress());
            socket->abort();
            socket->deleteLater();
            emit ClientRefused(peer, m_maxClients);
            continue;
        }
        const quint64 id = m_nextId++;
        m_clients[id] = Client{socket, PeerText(socket->peerAddress()), {}};
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { HandleClientRead(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { HandleDisconnect(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                emit ClientError(Peer(id));
        });
        emit ClientConnected(id, m_clients[id].peer, Count());
    }
}

void ClientConnections::HandleClientRead(quint64 id)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    Client &client = it->second;
    const QString peer = client.peer;
    // Several lines may be waiting; each read takes what has arrived, as one piece, after a
    // control frame at its start.
    QByteArray bytes = client.socket->readAll();
    if (const char control = TakeLeadingControl(client.partial, bytes)) {
        emit ControlReceived(id, peer, control);
        if (m_clients.find(id) == m_clients.end() || bytes.isEmpty())
            return;
    }
    const ClientLine line = TakeClientLine(client.partial, bytes);
    switch (line.kind) {
    case ClientLine::Unfinished:
        break;
    case ClientLine::Overflow:
        emit InputDropped(peer, MaxClientLine);
        break;
    case ClientLine::Control:
        emit ControlReceived(id, peer, line.control);
        break;
    case ClientLine::Request:
        emit RequestReceived(id, peer, line.mode, line.text);
        break;
    }
}

void ClientConnections::HandleDisconnect(quint64 id)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    const QString peer = it->second.peer;
    it->second.socket->deleteLater();
    m_clients.erase(it);
    emit ClientDisconnected(id, peer, Count());
}
