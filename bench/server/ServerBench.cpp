// Requests per second through DULANIP to the station simulator on a pseudo-terminal, against a
// direct round trip of the same frame on a pseudo-terminal (the limit of this machine); and the
// framing and reply parsing alone. Multi-line requests are used: their frame ends with CR, so
// the simulator answers at once instead of waiting to see whether a CR follows.
#include "BusDispatcher.h"
#include "BusFrame.h"
#include "ServerIni.h"
#include "StationSim.h"
#include "ULANmain.h"

#include <QApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set by the first two benchmarks and read by main after all have run; each stays 0 when its
// benchmark was filtered out, and main then prints no ratio.
double directRate = 0;
double serverRate = 0;

// For example, 5000 round trips in 2.5 s give 2000 per second.
double perSecond(int64_t count, std::chrono::steady_clock::duration d)
{
    return double(count) / std::chrono::duration<double>(d).count();
}

void BM_DirectPtyRoundTrip(benchmark::State &state)
{
    StationSim sim;
    // Talks to the simulator directly on its slave side, with no server in between, which gives
    // the upper bound that main compares the server against.
    const int fd = ::open(sim.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    // Raw mode, so the terminal's line discipline passes the frame's CR, LF and control bytes
    // through unchanged instead of translating or buffering them.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    const QByteArray frame = BuildRequestFrame("\x02VER", 1, true);
    char buffer[256];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size())
            state.SkipWithError("write failed");
        QByteArray got;
        // Partial reads are gathered until the tail ends with the prompt; an empty or failed read
        // is simply retried, so this spins until the whole reply has arrived.
        while (!got.endsWith("A1>")) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    // The clock starts after the simulator and descriptor are set up, so only the round trips are
    // counted; the last run of this function leaves its value here.
    directRate = perSecond(state.iterations(), std::chrono::steady_clock::now() - start);
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
}

void BM_ThroughServer(benchmark::State &state)
{
    QTemporaryDir dir;
    StationSim sim;
    // The data folder points at the temporary directory before the simulator settings are written
    // and the form is built, and it is reset at the end.
    ProgramFolder::setDataFolderForTests(dir.path() + "/");
    WriteSimulatorSettings(sim.slavePath());
    TULANForm form;
    QTcpSocket client;
    client.connectToHost("127.0.0.1", form.ServerPort());
    client.waitForConnected(2000);
    QByteArray got;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // SUB as the last byte ends the client's line, as the server reads lines.
        client.write("\x02VER\r\x1a");
        while (!got.contains('\x1a')) {
            // The server runs on this same thread, so the event loop must be pumped for it to
            // accept, forward to the bus and answer.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            got += client.readAll();
        }
        // Cleared so the next iteration waits for a new SUB instead of finding the old one.
        got.clear();
    }
    serverRate = perSecond(state.iterations(), std::chrono::steady_clock::now() - start);
    state.SetItemsProcessed(state.iterations());
    ProgramFolder::setDataFolderForTests(QString());
}

// Round trips through the dispatcher (no window): range(0) clients each send a request and wait
// for its reply; range(1) idle connections stand beside them; range(2) 1 writes the log with
// the bus traffic.
void BM_RoundTrips(benchmark::State &state)
{
    QTemporaryDir dir;
    StationSim sim;
    ServerSettings settings = SimulatorSettings(sim.slavePath());
    settings.protokoll = state.range(2) != 0;
    BusDispatcher dispatcher;
    dispatcher.Log().File().SetFileName(dir.filePath("DULANIP.LOG"));
    dispatcher.Log().SetBusTraffic(settings.protokoll);
    dispatcher.Start(settings);
    dispatcher.SetIdle();
    // Port 0 lets the system choose one, which is read back on the next line.
    dispatcher.Clients().Listen(0);
    const quint16 port = dispatcher.Clients().ServerPort();
    std::vector<int> idle;
    // Plain sockets that connect and never send, so they only add descriptors for the dispatcher
    // to watch.
    for (int64_t i = 0; i < state.range(1); ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        idle.push_back(fd);
    }
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int64_t i = 0; i < state.range(0); ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost("127.0.0.1", port);
        clients.back()->waitForConnected(2000);
    }
    // Waits until the dispatcher has taken in every connection, so that accept work falls outside
    // the timed loop.
    while (dispatcher.Clients().Count() < int(state.range(0) + state.range(1)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto _ : state) {
        // All clients write first and are read afterwards, so up to range(0) requests wait in the
        // dispatcher at once and are served in its order.
        for (auto &c : clients)
            c->write("\x02VER\r\x1a");
        for (auto &c : clients) {
            QByteArray got;
            while (!got.contains('\x1a')) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                got += c->readAll();
            }
        }
    }
    // One round trip per client per iteration: for example, 10 clients over 500 iterations count
    // 5000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    clients.clear();
    for (int fd : idle)
        ::close(fd);
}

void BM_BuildRequestFrame(benchmark::State &state)
{
    // The literal is split so that the B is not read as part of the hex escape.
    const QByteArray text = "\x02" "B: Kanal## **";
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildRequestFrame(text, 1, true));
}

void BM_ParseMultiLineReply(benchmark::State &state)
{
    QByteArray reply("\x06" "00");
    for (int i = 0; i < 40; ++i)
        reply += "Kanal " + QByteArray::number(i) + ";Netz;kWh;1000\r\n";
    // Split for the same reason, since 0 is a hex digit; the reply ends with SUB, four sum digits,
    // CR LF and the prompt.
    reply += "\x1a" "0000\r\nA1>";
    // Logger callbacks that drop every message and answer false.
    const ParserLog quiet([](const QString &, LogTo) {}, [](LogTo) { return false; });
    for (auto _ : state) {
        ReplyState s;
        s.mode = 1;
        // The reply arrives 64 bytes at a time, as from partial reads, so the parser must keep its
        // state between calls while it answers Wait.
        for (qsizetype i = 0; i < reply.size(); i += 64) {
            s.received += reply.mid(i, 64);
            if (ParseBusReply(s, quiet) != ParseOutcome::Wait)
                s.replyText.clear();
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

} // namespace

BENCHMARK(BM_DirectPtyRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ThroughServer)->UseRealTime()->MinTime(1.0);
// ArgsProduct gives 3 × 2 × 2 = 12 runs, from 1 client with no idle connections and no log up to
// 100 clients beside 1000 idle connections with the log.
BENCHMARK(BM_RoundTrips)
    ->ArgNames({"clients", "idle", "log"})
    ->ArgsProduct({{1, 10, 100}, {0, 1000}, {0, 1}})
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_BuildRequestFrame);
BENCHMARK(BM_ParseMultiLineReply);

int main(int argc, char **argv)
{
    // A platform that is already set is kept; otherwise offscreen lets QApplication start without
    // a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The idle connections and their server sides need more descriptors than the usual 1,024.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The soft limit is raised to the hard limit.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The ratio is printed only when both the direct and the server benchmark ran.
    if (directRate > 0 && serverRate > 0)
        std::printf("requests/s direct %.0f, through DULANIP %.0f, ratio %.2f\n", directRate,
                    serverRate, serverRate / directRate);
    benchmark::Shutdown();
    return 0;
}
