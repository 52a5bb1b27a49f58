/*
 * Bridges TCP clients on loopback to a serial line, one request at a time. Open sets the device to
 * raw mode and starts listening; Run then either drives Qt's event loop with socket notifiers or
 * runs its own epoll loop, and both send each readable descriptor to Handle. Client bytes collect
 * per descriptor until a read ends in a terminator; the collected line is then queued. Next frames
 * the head of the queue and writes it to the line. ReadLine parses the reply, resends the frame
 * when asked, forwards each reply part to its client and then starts the next queued line.
 */
#include "Relay.h"

#include "BusFrame.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set only by the signal handlers; the Qt loop checks it once a second, and the epoll loop checks
// it each time epoll_wait returns, which a signal interrupts.
volatile std::sig_atomic_t stopRequested = 0;

struct Line
{
    int fd;
    // 1 when the client's bytes held a CR, otherwise 0; it is passed to BuildRequestFrame and to
    // the reply state.
    int mode;
    QByteArray text;
};

class Relay
{
public:
    explicit Relay(bool qtLoop) : m_qtLoop(qtLoop) {}
    bool Open(const QString &device, int port);
    int Port() const;
    void Run();

private:
    void Watch(int fd);
    void Unwatch(int fd);
    void Handle(int fd);
    void Accept();
    void ReadClient(int fd);
    void ReadLine();
    void Next();
    void Close(int fd);

    bool m_qtLoop;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;   // on Qt's loop, by descriptor
    int m_epoll = -1;
    int m_listen = -1;
    int m_line = -1;
    std::map<int, QByteArray> m_partial;   // by client descriptor
    std::deque<Line> m_queue;
    // True from the moment a frame is written until its last reply part arrives; while it is set,
    // Next leaves the queue untouched.
    bool m_busy = false;
    // -1 once the waiting client has closed; its reply is still read from the line but dropped.
    int m_busClient = -1;
    // Only the first part of a reply is sent with a leading CR LF.
    bool m_firstPart = false;
    QByteArray m_frame;
    ReplyState m_reply;
};

bool Relay::Open(const QString &device, int port)
{
    // Non-blocking, so a read in ReadLine cannot stall the loop.
    m_line = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_line < 0)
        return false;
    termios tio{};
    tcgetattr(m_line, &tio);
    // Raw mode passes the frames' bytes through unchanged.
    cfmakeraw(&tio);
    tcsetattr(m_line, TCSANOW, &tio);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system chooses a free port, and Port reads it back.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listen, 4096) != 0)
        return false;
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    Watch(m_listen);
    Watch(m_line);
    return true;
}

void Relay::Watch(int fd)
{
    if (m_qtLoop) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, fd] { Handle(fd); });
        m_notifiers[fd] = std::move(notifier);
        return;
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
}

void Relay::Unwatch(int fd)
{
    const auto it = m_notifiers.find(fd);
    if (it == m_notifiers.end()) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    // It may be the notifier whose signal is being handled.
    it->second->setEnabled(false);
    // Released from the unique_ptr so that erase does not delete it at once.
    it->second.release()->deleteLater();
    m_notifiers.erase(it);
}

void Relay::Handle(int fd)
{
    if (fd == m_listen)
        Accept();
    else if (fd == m_line)
        ReadLine();
    else
        ReadClient(fd);
}

int Relay::Port() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

void Relay::Run()
{
    if (m_qtLoop) {
        QTimer second;
        QObject::connect(&second, &QTimer::timeout, [] {
            if (stopRequested)
                QCoreApplication::quit();
        });
        second.start(1000);
        QCoreApplication::exec();
        return;
    }
    epoll_event events[64];
    while (!stopRequested) {
        const int n = epoll_wait(m_epoll, events, 64, -1);
        for (int i = 0; i < n; ++i)
            Handle(events[i].data.fd);
    }
}

void Relay::Accept()
{
    // Accepts until accept4 fails, since one readiness event can stand for several pending
    // connections.
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Creates the client's empty buffer.
        m_partial[fd];
        Watch(fd);
    }
}

void Relay::Close(int fd)
{
    Unwatch(fd);
    ::close(fd);
    m_partial.erase(fd);
    if (m_busClient == fd)
        m_busClient = -1;
    // Queued lines of the closed client are dropped; a request of theirs already on the line still
    // runs to its end.
    std::erase_if(m_queue, [fd](const Line &l) { return l.fd == fd; });
}

void Relay::ReadClient(int fd)
{
    char buffer[16384];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        Close(fd);
        return;
    }
    QByteArray &partial = m_partial[fd];
    partial.append(buffer, n);
    const char last = partial.back();
    // For example, "ABC\r\nDEF" waits for a later read; once the bytes end in "\n", every CR, LF
    // and SUB is stripped, which gives one line "ABCDEF" in mode 1.
    if (last != '\n' && last != '\r' && last != Bus::SUB)
        return;
    Line line{fd, partial.contains('\r') ? 1 : 0, {}};
    for (char c : partial)
        if (c != '\r' && c != '\n' && c != Bus::SUB)
            line.text.append(c);
    partial.clear();
    m_queue.push_back(std::move(line));
    Next();
}

void Relay::Next()
{
    if (m_busy || m_queue.empty())
        return;
    const Line line = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    m_busClient = line.fd;
    m_firstPart = true;
    m_reply = ReplyState{};
    m_reply.mode = line.mode;
    // The frame is kept so that a Resend outcome can write it again.
    m_frame = BuildRequestFrame(line.text, line.mode, true);
    if (::write(m_line, m_frame.constData(), size_t(m_frame.size())) < 0)
        std::perror("relay: write");
}

void Relay::ReadLine()
{
    char buffer[8192];
    const ssize_t n = ::read(m_line, buffer, sizeof buffer);
    // Bytes that arrive while no request is in flight are discarded.
    if (n <= 0 || !m_busy)
        return;
    m_reply.received.append(buffer, n);
    // A parser log that writes nothing and reports every target as off.
    static const ParserLog none([](const QString &, LogTo) {}, [](LogTo) { return false; });
    const ParseOutcome outcome = ParseBusReply(m_reply, none);
    if (outcome == ParseOutcome::Wait)
        return;
    if (outcome == ParseOutcome::Resend) {
        m_reply.received.clear();
        if (::write(m_line, m_frame.constData(), size_t(m_frame.size())) < 0)
            std::perror("relay: write");
        return;
    }
    if (m_busClient >= 0) {
        const QByteArray bytes = (m_firstPart ? QByteArray("\r\n") : QByteArray()) + m_reply.replyText + Bus::SUB;
        if (::send(m_busClient, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) < 0)
            std::perror("relay: send");
    }
    m_reply.replyText.clear();
    m_firstPart = false;
    // PartReady means more parts follow, so the relay stays busy; any other outcome ends the
    // request and starts the next.
    if (outcome != ParseOutcome::PartReady) {
        m_busy = false;
        Next();
    }
}

} // namespace

int RunRelay(const QString &device, int port, bool qtLoop)
{
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    Relay relay(qtLoop);
    if (!relay.Open(device, port)) {
        std::perror("relay");
        return 1;
    }
    // The actual port is printed as "PORT n" and flushed, so the process that started the relay
    // can read it at once.
    std::printf("PORT %d\n", relay.Port());
    std::fflush(stdout);
    relay.Run();
    return 0;
}
