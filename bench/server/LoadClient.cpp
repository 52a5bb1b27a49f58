/*
 * Drives a server over loopback TCP with closed-loop clients: the idle connections are opened
 * first, then each active connection sends one request and sends the next as soon as a reply
 * ending in byte 0x1a has arrived. One epoll set carries every active socket, and each socket's
 * event data holds its index into fds, got and perClient. Replies that complete during the warm-up
 * still trigger the next request but are not counted. The measured callback runs at the start and
 * at the end of the counted window.
 */
#include "LoadClient.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Returns -1 when the connection fails; TCP_NODELAY makes small requests go out without waiting to
// be combined.
int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

LoadResult RunLoad(int port, int clients, int idle, double seconds, const QByteArray &text,
                   const QByteArray &expect, double warmUpSeconds, const std::function<void()> &measured,
                   const std::function<void()> &connected)
{
    LoadResult result;
    std::vector<int> idleFds;
    for (int i = 0; i < idle; ++i)
        if (const int fd = Connect(port); fd >= 0)
            idleFds.push_back(fd);
    if (connected)
        connected();
    // The request is framed as STX, the text, then LF.
    const QByteArray request = '\x02' + text + '\n';
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds;
    std::vector<QByteArray> got(static_cast<size_t>(clients));
    result.perClient.assign(size_t(clients), 0);
    for (int i = 0; i < clients; ++i) {
        const int fd = Connect(port);
        if (fd < 0)
            continue;
        epoll_event e{};
        e.events = EPOLLIN;
        // Failed connects are never added to fds, so the index is a position in fds, always below
        // clients.
        e.data.u32 = uint32_t(fds.size());
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
        fds.push_back(fd);
    }
    for (int fd : fds)
        (void)::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    // For example, with a warm-up of 0.3 and 5 seconds, the loop runs for about 5.3 s and counts
    // only the last 5.
    const auto start = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmUpSeconds));
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    epoll_event events[64];
    char buffer[16384];
    bool started = false;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        if (!started && now >= start && measured) {
            measured();
            started = true;
        }
        const auto until = now < start ? start : end;
        // The loop wakes at start during the warm-up and at end after it; the added millisecond
        // stops truncation from turning 0.4 ms left into a zero wait and a busy spin.
        const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
        const int n = epoll_wait(epoll, events, 64, wait);
        for (int k = 0; k < n; ++k) {
            const uint32_t i = events[k].data.u32;
            const ssize_t r = ::read(fds[i], buffer, sizeof buffer);
            // A closed or failed socket leaves the set and counts as an error; nothing is sent on
            // it again.
            if (r <= 0) {
                epoll_ctl(epoll, EPOLL_CTL_DEL, fds[i], nullptr);
                ++result.errors;
                continue;
            }
            got[i].append(buffer, r);
            // A reply can arrive over several reads; it counts as complete only once the 0x1a byte
            // has been seen.
            if (!got[i].contains('\x1a'))
                continue;
            const auto when = Clock::now();
            if (when >= start && when < end) {
                ++result.roundTrips;
                ++result.perClient[i];
                if (!got[i].contains(expect))
                    ++result.errors;
            }
            // The buffer is cleared before the next request so that the following reply starts
            // empty.
            got[i].clear();
            (void)::send(fds[i], request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        }
    }
    // This second call marks the end of the counted time; it is made even when start was never
    // reached.
    if (measured)
        measured();
    // The result reports the requested length, not the elapsed time.
    result.seconds = seconds;
    for (int fd : fds)
        ::close(fd);
    for (int fd : idleFds)
        ::close(fd);
    ::close(epoll);
    return result;
}
