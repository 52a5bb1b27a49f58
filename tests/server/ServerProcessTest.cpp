// The program itself, started as a process on the simulator's line.
#include "BusFrame.h"
#include "ServerProcess.h"
#include "StationSim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A client connected to the server, its requests answered in turn.
struct RawClient
{
    QTcpSocket socket;
    explicit RawClient(quint16 port)
    {
        socket.connectToHost("127.0.0.1", port);
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    void Send(const QByteArray &request)
    {
        socket.write(request);
        socket.waitForBytesWritten(5000);
    }
    QByteArray Reply(const QByteArray &request, int timeoutMs = 10000)
    {
        Send(request);
        return Rest(timeoutMs);
    }
    QByteArray Rest(int timeoutMs = 10000)
    {
        QByteArray got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!got.contains('\x1a') && std::chrono::steady_clock::now() < end)
            if (socket.waitForReadyRead(100))
                got += socket.readAll();
        return got;
    }
};

// Connections to the server on loopback, one after another, each sending the request once it is
// connected.
std::vector<pollfd> ConnectMany(int port, int count, const QByteArray &request)
{
    std::vector<pollfd> clients;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            (void)!::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        clients.push_back(pollfd{fd, POLLIN, 0});
    }
    return clients;
}

// Until each client has its reply or has seen its connection closed (refused); those answered
// stay connected.
void AwaitReplies(std::vector<pollfd> &clients, int &answered, int &closed, int timeoutMs)
{
    answered = closed = 0;
    StationSim::waitUntil([&] {
        poll(clients.data(), clients.size(), 10);
        for (pollfd &p : clients) {
            char buffer[64];
            if (p.events == 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n > 0 && !QByteArray(buffer, int(n)).contains('\x1a'))
                continue;
            ++(n > 0 ? answered : closed);
            p.events = 0;
        }
        return answered + closed == int(clients.size());
    }, timeoutMs);
}

} // namespace

TEST(ServerProcess, SignalsCloseTheServerAsItsWindowDoes)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        StationSim sim;
        ServerProcess server;
        server.Start(sim.slavePath());
        // Up once it has sent the start-up line to the station.
        ASSERT_TRUE(StationSim::waitUntil([&] { return !sim.frames().empty(); }, 20000))
            << signal << server.process.readAllStandardError().toStdString() << server.Log().toStdString();
        ::kill(pid_t(server.process.processId()), signal);
        ASSERT_TRUE(server.process.waitForFinished(20000)) << signal;
        EXPECT_EQ(server.process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(server.process.exitCode(), 0) << signal;
        EXPECT_TRUE(server.Log().contains("DULAN CLOSED")) << signal;
    }
}

// At a descriptor limit of 64 the server still serves a few clients; with a higher hard limit it
// raises its own and serves many.
TEST(ServerProcess, ServesClientsAtASmallDescriptorLimit)
{
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    struct Case { rlim_t soft, hard; int clients; };
    const Case cases[] = {{64, 64, 4}, {64, std::min<rlim_t>(own.rlim_max, 4096), 200}};
    for (const Case &c : cases) {
        if (c.hard > own.rlim_max || c.hard < rlim_t(c.clients) * 2)
            continue;   // the test's own limit does not leave room for the case
        StationSim sim;
        ServerProcess server;
        server.Start(sim.slavePath(), [c] {
            const rlimit limit{c.soft, c.hard};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        const int port = server.Port();
        ASSERT_GT(port, 0) << server.Log().toStdString();
        std::vector<pollfd> clients = ConnectMany(port, c.clients, "\x02VER\n");
        // Every client gets its reply; a refused one sees its connection closed instead.
        int answered = 0, closed = 0;
        AwaitReplies(clients, answered, closed, 30000);
        EXPECT_EQ(answered, c.clients) << c.soft << "/" << c.hard << ", " << closed << " closed";
        for (const pollfd &p : clients)
            ::close(p.fd);
    }
}

// A hard descriptor limit of 64 and a burst of 100 connects: the server holds what it can, refuses
// the rest with a REFUSED line each, keeps descriptors of its own in reserve, stays quiet, and
// serves a new client once the others have gone.
TEST(ServerProcess, ABurstPastAHardLimitOf64DescriptorsIsRefusedAndTheServerGoesOn)
{
    StationSim sim;
    ServerProcess server;
    server.Start(sim.slavePath(), [] {
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    const int port = server.Port();
    ASSERT_GT(port, 0) << server.Log().toStdString();
    const int atStart = server.Descriptors();
    constexpr int burst = 100;
    std::vector<pollfd> clients = ConnectMany(port, burst, "\x02VER\n");
    int answered = 0, closed = 0;
    AwaitReplies(clients, answered, closed, 60000);
    const int underLoad = server.Descriptors();
    ASSERT_EQ(server.process.state(), QProcess::Running) << server.process.readAllStandardError().toStdString();
    EXPECT_EQ(answered + closed, burst) << answered << " answered, " << closed << " closed";
    EXPECT_GT(answered, 20);
    EXPECT_GT(closed, 0);
    EXPECT_TRUE(StationSim::waitUntil([&] { return server.Log().count("REFUSED: 127.0.0.1") == closed; }, 10000))
        << server.Log().count("REFUSED: 127.0.0.1") << " of " << closed;
    // Room left for what the operator may open meanwhile: a file dialog, its watcher thread, the file.
    EXPECT_LE(underLoad, 64 - 8) << "descriptors at start " << atStart << ", threads " << server.Threads();
    // A quiet second with the clients connected: a listener woken again and again would spin.
    const long before = server.CpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(server.CpuTicks() - before, 30);
    for (const pollfd &p : clients)
        ::close(p.fd);
    RawClient client{quint16(port)};
    EXPECT_EQ(client.Reply("\x02VER\n"), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a")) << server.Log().toStdString();
    ::kill(pid_t(server.process.processId()), SIGTERM);
    EXPECT_TRUE(server.process.waitForFinished(20000));
}

// With nothing to do, the server sleeps until a byte, a client or its one-second timers come.
TEST(ServerProcess, AnIdleServerSleeps)
{
    StationSim sim;
    ServerProcess server;
    server.Start(sim.slavePath());
    RawClient client(quint16(server.Port()));
    ASSERT_EQ(client.Reply("\x02VER\n"), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a")) << server.Log().toStdString();
    // A quiet second, with a connection open.
    const long before = server.WakeUps();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long wakeUps = server.WakeUps() - before;
    EXPECT_LE(wakeUps, 10) << "a server that polls its line wakes about a hundred times a second";
    ::kill(pid_t(server.process.processId()), SIGTERM);
    EXPECT_TRUE(server.process.waitForFinished(20000));
}

// A signal while the station has a request: the server waits for the answer, which reaches the
// client, and then closes.
TEST(ServerProcess, ASignalWaitsForTheRequestOnTheBus)
{
    StationSim sim;
    ServerProcess server;
    server.Start(sim.slavePath());
    RawClient client(quint16(server.Port()));
    ASSERT_EQ(client.Reply("\x02VER\n"), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a")) << server.Log().toStdString();
    sim.injectFaults({StationSim::Fault::Silence});
    const size_t frames = sim.frames().size();
    client.Send("\x02" "B: ver.\n");
    ASSERT_TRUE(StationSim::waitUntil([&] { return sim.frames().size() == frames + 1; }, 10000));
    ::kill(pid_t(server.process.processId()), SIGTERM);
    ASSERT_TRUE(StationSim::waitUntil([&] { return server.Log().contains("CLOSE: waiting for the request on the bus"); }, 10000))
        << server.Log().toStdString();
    EXPECT_EQ(server.process.state(), QProcess::Running);
    const QByteArray reply = "\x06" "00R7221 V2.40\x1a";
    uint32_t sum = 0;
    for (char c : reply)
        sum += uint8_t(c);
    sim.sendRaw(reply + ChecksumText(sum));
    EXPECT_EQ(client.Rest(), QByteArray("\r\nR7221 V2.40\x1a"));
    ASSERT_TRUE(server.process.waitForFinished(20000));
    EXPECT_EQ(server.process.exitCode(), 0);
    EXPECT_TRUE(server.Log().contains("DULAN CLOSED"));
}
