#pragma once
// The TCP side: the server socket, one entry per open connection with the part of a line
// received so far, and the cutting of that input into request lines and control frames.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <unordered_map>

class QSocketNotifier;

constexpr int MaxClientLine = 64 * 1024;   // the part kept of a longer line
constexpr qint64 MaxClientOutput = 1024 * 1024;   // unsent reply bytes a client may hold up

// The connections the server can hold with `limit` descriptors while `open` are in use: what is
// left after a margin for what the server opens later (the icon theme's caches when the window
// shows, its one painting thread, a file dialog with its watcher thread and the file), a margin
// that is smaller for a small limit, but never under 16.
int MaxClientsFor(long limit, int open);
// Raises the soft descriptor limit to the hard one, as a long-running server does at start.
void RaiseDescriptorLimit();
// The descriptor limit of this process and the descriptors it has open now.
long DescriptorLimit();
int OpenDescriptors();

// One step of a connection's input: the bytes are appended to the partial line; a line ends
// when LF, CR or SUB is the last byte received. A control frame is the whole line: ETX c SUB
// that comes with other bytes is part of a request.
struct ClientLine
{
    enum Kind { Unfinished, Control, Request, Overflow } kind = Unfinished;   // Overflow: cut at the cap
    char control = 0;        // Control: the byte between ETX and SUB
    int mode = 0;            // Request: 1 when the line held a CR
    QByteArray text;         // Request: the line without CR, LF and SUB
};
ClientLine TakeClientLine(QByteArray &partial, const QByteArray &bytes);

// Peer address as text, with IPv4 addresses that come mapped into IPv6 shown as IPv4.
QString PeerText(const QHostAddress &address);
// The local host: 127.0.0.1, ::1 and ::ffff:127.0.0.1.
bool IsLocalPeer(const QString &peer);

// The connections are plain non-blocking sockets in one epoll set, which the event loop watches
// through a single notifier: an idle connection costs nothing per event, however many there are.
// A few clients that send have a notifier of their own instead, which spares their requests the
// second wait on the set; one of them quiet for a while gives its place to another that sends.
// Only a few: each costs every wait of the event loop about as much as a tenth of that second wait.
class ClientConnections : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxOwnNotifiers = 4;
    static constexpr int QuietMs = 1000;   // a client's own notifier goes to another after this
    static constexpr int AcceptRetryMs = 1000;   // after an accept that failed for another reason

    explicit ClientConnections(QObject *parent = nullptr);
    ~ClientConnections() override;

    // Listens on every address; connections past the cap derived from the descriptor limit
    // are closed at once, and so are those that find no descriptor free: a spare one is kept to
    // take them.
    bool Listen(quint16 port);
    int MaxClients() const { return m_maxClients; }
    quint16 ServerPort() const;
    QString ErrorString() const;
    int Count() const { return int(m_clients.size()); }
    int OwnNotifiers() const { return m_ownNotifiers; }
    QString Peer(quint64 id) const;
    // False when the connection has gone.
    bool Send(quint64 id, const QByteArray &bytes);
    // Closes the connection once what it has been sent is written (a client that shut its
    // writing side gets its replies first).
    void CloseWhenSent(quint64 id);
    // Stops listening and drops every connection without raising further signals.
    void CloseAll();

signals:
    void ClientConnected(quint64 id, const QString &peer, int count);
    void ClientDisconnected(quint64 id, const QString &peer, int count);
    // The client shut its writing side: it sends no more, but still reads until CloseWhenSent.
    void InputEnded(quint64 id);
    void ClientError(const QString &peer);
    void RequestReceived(quint64 id, const QString &peer, int mode, const QByteArray &text);
    void ControlReceived(quint64 id, const QString &peer, char control);
    void InputDropped(const QString &peer, int bytes);   // a line cut at bytes
    void ClientRefused(const QString &peer, int clients);   // past the cap, or no descriptor free
    // Accepting failed (once until it works again): connections are refused, or wait a while.
    void AcceptFailed(const QString &error);
    void OutputOverflow(const QString &peer, qint64 unsent);   // the client was dropped

private:
    struct Client
    {
        int fd = -1;
        QString peer;
        QByteArray partial;
        QByteArray unsent;   // reply bytes the socket has not taken yet
        bool inputEnded = false;
        bool closing = false;   // closed once unsent is written
        QSocketNotifier *notifier = nullptr;   // its own, or none while it is in the epoll set
        qint64 lastRead = 0;   // when it sent last (program clock)
    };
    void HandleAccept();
    void HandleConnect(int fd);
    // The spare descriptor makes room to take a waiting connection and close it.
    int RefuseWaiting();
    void ReportAcceptError(int error);
    void HandleEvents();
    void HandleClientRead(quint64 id);
    void HandleClientWrite(quint64 id);
    // Closes the socket and forgets the client; with a signal unless quietly.
    void Drop(quint64 id, bool quietly = false);
    void WatchOutput(Client &client, quint64 id, bool on);
    void EndInput(quint64 id);
    // A client that sent through the epoll set gets a notifier of its own, when one is free or
    // held by a client quiet for QuietMs.
    void TakeOwnNotifier(quint64 id);
    void ReleaseNotifier(Client &client);
    // Back into the epoll set, watched for `events`.
    void ReturnToSet(Client &client, quint64 id, uint32_t events);

    int m_listener = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer m_acceptRetry;   // the listener rests after an accept failed and no spare helped
    int m_spare = -1;       // held for a connection that finds no descriptor free
    bool m_acceptFailing = false;
    int m_epoll = -1;
    QString m_error;        // why the epoll set or the listener could not be made
    QSocketNotifier *m_notifier = nullptr;
    std::unordered_map<quint64, Client> m_clients;   // by connection id, never reused
    int m_ownNotifiers = 0;
    qint64 m_noPlaceBefore = 0;   // no client's own notifier is quiet long enough before this
    quint64 m_nextId = 1;
    int m_maxClients = 0;
};
