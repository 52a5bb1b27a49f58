/*
 * Turns raw socket input from TCP clients into request lines and control frames, and runs the
 * connections on plain non-blocking descriptors. Listen opens the listener and its accept
 * notifier. Each accepted socket gets a never-reused id and joins the epoll set, whose single
 * notifier drives HandleEvents; up to MaxOwnNotifiers busy clients are read through notifiers of
 * their own instead. Reads go through TakeClientLine into signals, and Send writes replies,
 * keeping what the socket does not take in the client's unsent buffer until EPOLLOUT reports room.
 * Handlers and signal receivers may drop any client, so each step looks its id up again in
 * m_clients.
 */
#include "ClientConnections.h"

#include "Clock.h"

#include <QDir>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

ClientLine TakeClientLine(QByteArray &partial, const QByteArray &bytes)
{
    ClientLine line;
    // Judged before appending: a partial already past the cap was reported as Overflow by an
    // earlier batch, so Overflow is signalled only once per line.
    const bool wasCut = partial.size() > MaxClientLine;
    partial += bytes;
    // Both empty: Unfinished, and nothing changes.
    if (partial.isEmpty())
        return line;
    // The end is taken from the last byte before truncation, so a terminator arriving beyond the
    // cap still ends the cut line.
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
    // A CR anywhere in the kept line sets mode 1, not only at its end.
    line.mode = whole.contains('\r') ? 1 : 0;
    // Every CR, LF and SUB is removed, including any inside the line.
    whole.removeIf([](char c) { return c == '\r' || c == '\n' || c == 0x1A; });
    line.text = std::move(whole);
    return line;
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

namespace {

constexpr qsizetype MaxReadPerEvent = 1024 * 1024;   // a flooding client waits for the next event

constexpr int MaxAcceptsPerEvent = 64;   // the clients' events are not kept waiting by a burst

// Empty when getpeername fails, for instance when the peer has already gone.
QString PeerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return QString();
    return PeerText(QHostAddress(reinterpret_cast<const sockaddr *>(&address)));
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A listening socket on every address: IPv6 with IPv4 mapped into it, or IPv4 alone where the
// host has no IPv6. -1 with errno set when it cannot be had.
int ListenOnAny(quint16 port, int backlog)
{
    // IPv6 is tried first; the loop reaches IPv4 only after the two fallbacks below.
    for (const int family : {AF_INET6, AF_INET}) {
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            // The kernel has no IPv6 support: IPv4 alone is tried.
            if (errno == EAFNOSUPPORT && family == AF_INET6)
                continue;
            return -1;
        }
        const int on = 1, off = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in6 v6{};
        sockaddr_in v4{};
        const sockaddr *address = reinterpret_cast<const sockaddr *>(&v4);
        socklen_t length = sizeof v4;
        if (family == AF_INET6) {
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            v6.sin6_addr = in6addr_any;
            address = reinterpret_cast<const sockaddr *>(&v6);
            length = sizeof v6;
        } else {
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            v4.sin_addr.s_addr = htonl(INADDR_ANY);
        }
        if (::bind(fd, address, length) == 0 && ::listen(fd, backlog) == 0)
            return fd;
        // errno is saved across close so the caller still reads the bind or listen error.
        const int error = errno;
        ::close(fd);
        errno = error;
        // Only an IPv6 address that cannot be bound falls back to IPv4; any other failure ends the
        // search.
        if (error != EADDRNOTAVAIL || family != AF_INET6)
            return -1;
    }
    return -1;
}

int OpenSpare()
{
    // A descriptor that does nothing but hold a slot; closing it frees exactly one for
    // RefuseWaiting.
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

ClientConnections::ClientConnections(QObject *parent)
    : QObject(parent), m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0) {
        // Without an epoll set no notifier is made, and Listen returns false.
        m_error = ErrorText(errno);
    } else {
        m_notifier = new QSocketNotifier(qintptr(m_epoll), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ClientConnections::HandleEvents);
    }
    m_acceptRetry.setSingleShot(true);
    m_acceptRetry.setInterval(AcceptRetryMs);
    // Re-enables the listener that HandleAccept disabled after an accept error it could not
    // handle.
    connect(&m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_acceptNotifier)
            m_acceptNotifier->setEnabled(true);
    });
}

ClientConnections::~ClientConnections()
{
    // Before the epoll set is closed, since Drop removes each client from it.
    CloseAll();
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_spare >= 0)
        ::close(m_spare);
}

int MaxClientsFor(long limit, int open)
{
    // Example: limit 1024, open 10 gives margin min(64, max(16, 128)) = 64 and 1024 - 10 - 64 =
    // 950 clients; limit 64 gives margin 16.
    const long margin = std::min(64L, std::max(16L, limit / 8));
    return int(std::clamp(limit - open - margin, 0L, long(1) << 20));
}

void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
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
    if (m_epoll < 0)
        return false;
    if (m_spare < 0)
        m_spare = OpenSpare();
    // The listener's own descriptor is counted before it is made.
    m_maxClients = MaxClientsFor(DescriptorLimit(), OpenDescriptors() + 1);
    // A burst of connects waits in the kernel instead of being dropped and retried.
    m_listener = ListenOnAny(port, std::max(m_maxClients, 50));
    if (m_listener < 0) {
        m_error = ErrorText(errno);
        return false;
    }
    m_acceptNotifier = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &ClientConnections::HandleAccept);
    return true;
}

quint16 ClientConnections::ServerPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    // The port actually bound, which tells the caller the one the kernel chose when port 0 was
    // asked for.
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(address).sin6_port
                                               : reinterpret_cast<const sockaddr_in &>(address).sin_port);
}

QString ClientConnections::ErrorString() const
{
    return m_error;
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
    Client &client = it->second;
    // Queued and new bytes together: with 1 MiB of limit, 900 KiB queued plus a 200 KiB reply
    // drops the client.
    const qint64 unsent = client.unsent.size() + bytes.size();
    if (unsent > MaxClientOutput) {
        // A client that does not read would make the server hold its replies without end.
        emit OutputOverflow(client.peer, unsent);
        Drop(id);
        return false;
    }
    qsizetype written = 0;
    // Bytes are written directly only when nothing is queued, so replies keep their order.
    if (client.unsent.isEmpty()) {
        const ssize_t n = ::send(client.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Drop(id);
            return false;
        }
        // A full socket buffer or an interruption counts as nothing written; all of it is queued.
        written = std::max<ssize_t>(n, 0);
    }
    if (written < bytes.size()) {
        client.unsent += bytes.mid(written);
        // The remainder waits for EPOLLOUT; the client leaves its own notifier for the epoll set
        // if it had one.
        WatchOutput(client, id, true);
    }
    return true;
}

void ClientConnections::CloseAll()
{
    m_acceptRetry.stop();
    delete std::exchange(m_acceptNotifier, nullptr);
    if (m_listener >= 0)
        ::close(std::exchange(m_listener, -1));
    // Drop erases the entry, so the first one is taken afresh each time.
    while (!m_clients.empty())
        Drop(m_clients.begin()->first, true);
}

void ClientConnections::HandleAccept()
{
    for (int i = 0; i < MaxAcceptsPerEvent && m_listener >= 0; ++i) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // A working accept ends the failing run, so the next failure is reported again.
            m_acceptFailing = false;
            HandleConnect(fd);
            continue;
        }
        int error = errno;
        // Out of descriptors: the spare is given up to take one waiting connection and close it; a
        // result of 0 lets the loop try the next.
        if (error == EMFILE || error == ENFILE) {
            ReportAcceptError(error);
            error = RefuseWaiting();
        }
        // An aborted connection vanished before it was taken; the next one is tried.
        if (error == 0 || error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        ReportAcceptError(error);
        // The connection stays waiting: the listener rests instead of being woken for it at once.
        m_acceptNotifier->setEnabled(false);
        m_acceptRetry.start();
        return;
    }
}

void ClientConnections::ReportAcceptError(int error)
{
    // Only the first failure of a run is signalled; a successful accept clears the flag.
    if (std::exchange(m_acceptFailing, true))
        return;
    QString text = ErrorText(error);
    if (error == EMFILE)
        text += QString(" (limit %1, %2 clients): connections are refused").arg(DescriptorLimit()).arg(Count());
    emit AcceptFailed(text);
}

// 0 when a waiting connection was taken and closed; otherwise why not.
int ClientConnections::RefuseWaiting()
{
    // Without a spare, the open's errno is what the caller gets.
    if (m_spare < 0 && (m_spare = OpenSpare()) < 0)
        return errno;
    ::close(std::exchange(m_spare, -1));
    // The listener is non-blocking, so this returns at once when nothing waits.
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    QString peer;
    if (fd >= 0) {
        peer = PeerOf(fd);
        ::close(fd);
    }
    // Reopened at once, taking back the slot that the closed connection has just freed.
    m_spare = OpenSpare();
    if (fd >= 0)
        emit ClientRefused(peer, Count());
    return error;
}

void ClientConnections::HandleConnect(int fd)
{
    const QString peer = PeerOf(fd);
    // Past the cap the socket is closed at once and the cap is reported as the count.
    if (Count() >= m_maxClients) {
        ::close(fd);
        emit ClientRefused(peer, m_maxClients);
        return;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const quint64 id = m_nextId++;
    epoll_event event{};
    // Level-triggered input only; output is added by WatchOutput when bytes wait.
    event.events = EPOLLIN;
    event.data.u64 = id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        emit ClientError(peer);
        return;
    }
    // The fields in declaration order: no partial line, no unsent bytes, no own notifier yet, and
    // lastRead as the connect time.
    m_clients[id] = Client{fd, peer, {}, {}, false, false, nullptr, programClock().tickMs()};
    emit ClientConnected(id, peer, Count());
}

void ClientConnections::HandleEvents()
{
    std::array<epoll_event, 64> events;   // epoll_wait fills the first n
    // Zero timeout: the notifier already reported readiness. At most 64 events are taken; the rest
    // stay ready and fire the notifier again.
    const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), 0);
    for (int i = 0; i < n; ++i) {
        const epoll_event &e = events.at(size_t(i));
        // A handler may drop any client: each looks its own up again.
        const auto it = m_clients.find(e.data.u64);
        // A client whose input ended is watched without EPOLLIN, yet epoll always reports hang-up
        // and error; these now mean nothing more can be sent to it.
        if (it != m_clients.end() && it->second.inputEnded && (e.events & (EPOLLHUP | EPOLLERR))) {
            Drop(e.data.u64);   // gone for good: no one reads what is left to send
            continue;
        }
        if (e.events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
            HandleClientRead(e.data.u64);
            // A client that sent through the set may move to a notifier of its own.
            TakeOwnNotifier(e.data.u64);
        }
        if (e.events & EPOLLOUT)
            HandleClientWrite(e.data.u64);
    }
}

void ClientConnections::TakeOwnNotifier(quint64 id)
{
    const auto it = m_clients.find(id);
    // Clients with pending output or ended input stay in the set, where output is watched; an
    // owner never has either.
    if (it == m_clients.end() || it->second.notifier || it->second.inputEnded || !it->second.unsent.isEmpty())
        return;
    if (m_ownNotifiers == MaxOwnNotifiers) {
        // All clients are looked at, but at most once for each time one can have become quiet.
        const qint64 now = it->second.lastRead;
        // Before m_noPlaceBefore no owner can have been quiet for QuietMs, so the scan is skipped.
        if (now < m_noPlaceBefore)
            return;
        auto quiet = m_clients.end();
        for (auto c = m_clients.begin(); c != m_clients.end(); ++c)
            if (c->second.notifier && (quiet == m_clients.end() || c->second.lastRead < quiet->second.lastRead))
                quiet = c;
        // Example: the quietest owner read last at 5000 ms; with QuietMs 1000 no place frees
        // before 6000, so a client reading at 5800 is refused without another scan.
        m_noPlaceBefore = quiet->second.lastRead + QuietMs;
        if (now < m_noPlaceBefore)
            return;
        // EPOLLIN is enough: an owner never has output pending or its input ended.
        ReturnToSet(quiet->second, quiet->first, EPOLLIN);
    }
    Client &client = it->second;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, client.fd, nullptr);
    client.notifier = new QSocketNotifier(qintptr(client.fd), QSocketNotifier::Read, this);
    connect(client.notifier, &QSocketNotifier::activated, this, [this, id] { HandleClientRead(id); });
    ++m_ownNotifiers;
}

void ClientConnections::ReleaseNotifier(Client &client)
{
    // Deleted later: it may be the notifier whose signal is being handled.
    client.notifier->setEnabled(false);
    client.notifier->deleteLater();
    client.notifier = nullptr;
    // Keeps the count that TakeOwnNotifier compares with MaxOwnNotifiers.
    --m_ownNotifiers;
}

void ClientConnections::ReturnToSet(Client &client, quint64 id, uint32_t events)
{
    ReleaseNotifier(client);
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event);
}

void ClientConnections::HandleClientRead(quint64 id)
{
    auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    // Stamped on each readiness, even one that yields only end of input.
    it->second.lastRead = programClock().tickMs();
    // Several lines may be waiting; each read takes what has arrived, as one piece.
    QByteArray bytes;
    bool closed = false;   // end of input, or an error
    int error = 0;
    std::array<char, 16384> buffer;   // not cleared: read fills what is used
    // At most about 1 MiB per event; level triggering reports the rest later.
    while (bytes.size() < MaxReadPerEvent) {
        const ssize_t n = ::read(it->second.fd, buffer.data(), buffer.size());
        if (n > 0) {
            bytes.append(buffer.data(), n);
            // A short read took all there was; what comes later is reported again.
            if (size_t(n) < buffer.size())
                break;
        } else if (n == 0) {
            closed = true;
            break;
        } else if (errno != EINTR) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                closed = true;
                error = errno;
            }
            break;
        }
    }
    const QString peer = it->second.peer;
    if (!bytes.isEmpty()) {
        // One call per batch, so several lines in one batch come out as one piece.
        const ClientLine line = TakeClientLine(it->second.partial, bytes);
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
    // A receiver of the signals above may have dropped the client.
    if (!closed || m_clients.find(id) == m_clients.end())
        return;
    if (error == 0) {
        // An orderly end of input keeps the socket open for the replies still owed.
        EndInput(id);
        return;
    }
    // A reset is an ordinary disconnect; other errors are also signalled. Drop then signals
    // ClientDisconnected.
    if (error != ECONNRESET)
        emit ClientError(peer);
    Drop(id);
}

// The peer shut its writing side: it is no longer read, and its replies still go out.
void ClientConnections::EndInput(quint64 id)
{
    Client &client = m_clients.at(id);
    client.inputEnded = true;
    // An unfinished line is discarded and never becomes a request.
    client.partial.clear();
    // Also takes an owner back into the set, now without EPOLLIN.
    WatchOutput(client, id, !client.unsent.isEmpty());
    emit InputEnded(id);
}

void ClientConnections::CloseWhenSent(quint64 id)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    // Nothing queued: closed now, with ClientDisconnected.
    if (it->second.unsent.isEmpty())
        Drop(id);
    else
        it->second.closing = true;
}

void ClientConnections::HandleClientWrite(quint64 id)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    Client &client = it->second;
    const ssize_t n = ::send(client.fd, client.unsent.constData(), size_t(client.unsent.size()), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        Drop(id);
        return;
    }
    client.unsent.remove(0, std::max<ssize_t>(n, 0));
    if (!client.unsent.isEmpty())
        return;
    if (client.closing)
        Drop(id);
    else
        WatchOutput(client, id, false);
}

// Output is watched in the epoll set only: a client with a notifier of its own returns there.
void ClientConnections::WatchOutput(Client &client, quint64 id, bool on)
{
    // Hang-up and error are reported even when this is 0, which is how HandleEvents notices a gone
    // client whose input has ended.
    const uint32_t events = (client.inputEnded ? 0u : uint32_t(EPOLLIN)) | (on ? uint32_t(EPOLLOUT) : 0u);
    if (client.notifier) {
        ReturnToSet(client, id, events);
        return;
    }
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &event);
}

void ClientConnections::Drop(quint64 id, bool quietly)
{
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    // Out of its notifier or the set before close, so the counter stays right and epoll keeps no
    // closed descriptor.
    if (it->second.notifier)
        ReleaseNotifier(it->second);
    else
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    ::close(it->second.fd);
    // Copied before erase, which destroys the entry.
    const QString peer = it->second.peer;
    m_clients.erase(it);
    if (!quietly)
        emit ClientDisconnected(id, peer, Count());
}
