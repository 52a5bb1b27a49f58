// DULANIP beside a minimal relay, measured from outside: each runs as a process of its own on a
// station stand-in of its own (a pseudo-terminal, paced at the baud rate or not), DULANIP twice,
// with its log off and on. Runs are interleaved (relay, log off, log on, in turns) and repeated;
// the table gives medians of the runs and of the ratios of each round.
#include "IniFile.h"
#include "LoadClient.h"
#include "Relay.h"
#include "ServerSettings.h"
#include "StationStandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#ifndef DULANIP_PATH
// Empty unless given at build time; main then requires --dulanip and shows the usage otherwise.
#define DULANIP_PATH ""
#endif

namespace {

const QByteArray RequestText = "A1: VER";

// seconds is the length of one measured run and rounds the number of interleaved repeats; baud
// applies only to the paced scenarios and idle only to the idle scenario.
struct Options
{
    double seconds = 2.0;
    int rounds = 5;
    int baud = 115200;
    int replyBytes = 32;
    int idle = 1000;
    QString dulanip = DULANIP_PATH;
    QString baseline;   // a second build, log off, in place of the log-on run
    bool qtRelay = false;   // the relay waits on Qt's event loop instead of its own epoll set
    QStringList only;   // scenario names to run; all when empty
};

// Nanoseconds on the CPU and context switches, summed over the threads of a process, and its
// read and write system calls.
struct ProcessTimes
{
    double cpuNs = 0;
    long switches = 0;
    long ioCalls = 0;
};

// Reads /proc for the process: syscr plus syscw from its io file, and for each thread the first
// schedstat field (nanoseconds on the CPU) and both context-switch counts from status. A file that
// cannot be opened adds nothing, so a process that has exited reads as zeros.
ProcessTimes TimesOf(qint64 pid)
{
    ProcessTimes t;
    QFile io(QString("/proc/%1/io").arg(pid));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("syscr:") || line.startsWith("syscw:"))
                t.ioCalls += line.mid(6).trimmed().toLong();
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + task + "/schedstat");
        if (stat.open(QIODevice::ReadOnly))
            t.cpuNs += stat.readAll().split(' ').value(0).toDouble();
        QFile status(tasks + "/" + task + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                t.switches += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return t;
}

// Binds port 0 on loopback so the kernel picks a free port, reads the number back and closes the
// socket, leaving the port for the server to bind.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The condition is checked before the deadline, so one that already holds returns true at once;
// otherwise it is polled every 20 ms until it holds or the time is up.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// One program under measure: its station and its process.
struct Target
{
    QString name;
    StationStandIn station;
    QProcess process;
    QTemporaryDir dir;
    int port = 0;

    Target(QString n, int replyBytes) : name(std::move(n)), station(replyBytes) {}

    // Starts this same program with "relay DEVICE 0", which main hands to RunRelay. The relay
    // picks its own port and prints "PORT <n>", read here with mid(5) after a wait of at most 10
    // s.
    bool StartRelay(bool qtLoop)
    {
        QStringList args{"relay", station.SlavePath(), "0"};
        if (qtLoop)
            args << "qt";
        process.start(QCoreApplication::applicationFilePath(), args);
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return false;
        port = process.readLine().mid(5).trimmed().toInt();
        return port > 0;
    }

    // A copy of the program in a folder of its own, with its settings, lock and name service there.
    bool StartServer(const QString &exe, bool log)
    {
        const QString copy = dir.filePath("DULANIP");
        QDir(dir.path()).mkdir("INI");
        QDir(dir.path()).mkdir("run");
        // Owner-only, as a runtime directory is expected to be, since XDG_RUNTIME_DIR points at it
        // below.
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        port = FreePort();
        if (!QFile::copy(exe, copy))
            return false;
        IniFile ini(dir.filePath("INI/DULANIP.INI"));
        ServerSettings::WriteNewFile(ini, 1);
        ini.WriteInteger("PROGRAMM", "TCPIPPORT", port);
        ini.WriteInteger("PROGRAMM", "AUTOPROGENDE", 0);
        ini.WriteInteger("PROGRAMM", "PROTOKOLL", log ? 1 : 0);
        ini.WriteString("SERIELL", "DEVICE", station.SlavePath());
        ini.WriteInteger("SERIELL", "HANDSHAKE", HandshakeOff);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(dir.filePath("stderr.txt"));
        process.start(copy, {});
        // Up once its start-up line has reached the station and it answers a client.
        return process.waitForStarted() && WaitUntil([&] { return station.Frames() > 0; }, 20000)
            && WaitUntil([&] { return RunLoad(port, 1, 0, 0.5, RequestText, "VER", 0).roundTrips > 0; }, 20000);
    }

    // SIGTERM first, so the program can end by itself; it is killed only if it has not finished
    // within 15 s.
    void Stop()
    {
        process.terminate();
        if (!process.waitForFinished(15000))
            process.kill();
    }
};

struct Scenario
{
    QString name;
    int baud;
    int clients;
    int idle;
};

struct Run
{
    double perSecond = 0;
    double cpuUsPerTrip = 0;
    double ioCallsPerTrip = 0;
    long errors = 0;
    // errors sums the load's errors, and minShare shows whether one client was starved while
    // others were served.
    long minShare = 0;   // round trips of the client served least
};

// The vector is taken by value, so sorting leaves the caller's order alone: {3, 1, 2} gives 2, and
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Until the process has used the CPU for less than a millisecond in 100 ms (at most 20 s): what
// it does for a burst of connections is done before the count starts.
void WaitQuiet(qint64 pid)
{
    // At most 200 tries of 100 ms; it returns as soon as one interval is quiet.
    for (int i = 0; i < 200; ++i) {
        const double before = TimesOf(pid).cpuNs;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (TimesOf(pid).cpuNs - before < 1e6)
            return;
    }
}

// RunLoad gets two callbacks: one records the process times, the other waits until the process is
// quiet. The first and last recorded samples bound the count.
Run Measure(Target &target, const Scenario &s, const Options &o)
{
    const qint64 pid = target.process.processId();
    std::vector<ProcessTimes> times;
    // The idle connections are taken in before the count starts.
    const LoadResult load = RunLoad(target.port, s.clients, s.idle, o.seconds, RequestText, "VER", 0.3,
                                    [&] { times.push_back(TimesOf(pid)); }, [&] { WaitQuiet(pid); });
    const ProcessTimes before = times.front(), after = times.back();
    Run run;
    run.perSecond = load.PerSecond();
    // Nanoseconds over 1000 give microseconds: 5e7 ns of CPU over 10 000 round trips is 5 µs each.
    run.cpuUsPerTrip = load.roundTrips > 0 ? (after.cpuNs - before.cpuNs) / 1000.0 / double(load.roundTrips) : 0;
    run.ioCallsPerTrip = load.roundTrips > 0 ? double(after.ioCalls - before.ioCalls) / double(load.roundTrips) : 0;
    run.errors = load.errors;
    run.minShare = load.perClient.empty() ? 0 : *std::min_element(load.perClient.begin(), load.perClient.end());
    return run;
}

// Samples each target 2 s apart: the CPU nanoseconds over 2e6 give milliseconds per second, and
// the context switches over 2 give wake-ups per second.
void PrintIdle(std::vector<Target *> targets)
{
    std::this_thread::sleep_for(std::chrono::seconds(1));   // the last run's clients have gone
    std::printf("\nwhile idle (2 s, no client):\n");
    std::vector<ProcessTimes> before;
    for (Target *t : targets)
        before.push_back(TimesOf(t->process.processId()));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (size_t i = 0; i < targets.size(); ++i) {
        const ProcessTimes after = TimesOf(targets[i]->process.processId());
        std::printf("  %-14s CPU %.1f ms/s, %.0f wake-ups/s\n", qPrintable(targets[i]->name),
                    (after.cpuNs - before[i].cpuNs) / 2e6, double(after.switches - before[i].switches) / 2);
    }
}

int Usage()
{
    std::printf("server_kit [--seconds S] [--rounds R] [--baud B] [--reply BYTES] [--idle N]\n"
                "           [--dulanip PATH] [--baseline PATH] [--only NAME,...] [--qt-relay]\n"
                "  Runs DULANIP (log off, log on) and a one-thread epoll relay side by side on station\n"
                "  stand-ins and prints round trips/s, CPU per round trip and the fraction of the wire\n"
                "  limit, read and write system calls per round trip, and the round trips of the client\n"
                "  served least (min/cli). Scenarios: paced1 paced8 unpaced1 unpaced8 idle (8 clients beside N idle\n"
                "  connections, unpaced). --baseline runs a second build (log off) in place of the log-on\n"
                "  run, to compare two builds of DULANIP side by side. --qt-relay runs the relay on Qt's\n"
                "  event loop (a socket notifier per descriptor, a one-second timer) instead of epoll.\n"
                "server_kit relay DEVICE [PORT [qt]]   the relay alone\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The relay subcommand is taken before option parsing, so the child started by StartRelay runs
    // only the relay.
    if (args.value(1) == "relay" && args.size() >= 3)
        return RunRelay(args.at(2), args.value(3).toInt(), args.value(4) == "qt");
    Options o;
    // Each option reads the next argument as its value, and the increment at the loop's end skips
    // it; --qt-relay has no value and continues without skipping. A missing value reads as empty,
    // so numbers become 0 and are refused below.
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString v = args.value(i + 1);
        if (a == "--seconds") o.seconds = v.toDouble();
        else if (a == "--rounds") o.rounds = v.toInt();
        else if (a == "--baud") o.baud = v.toInt();
        else if (a == "--reply") o.replyBytes = v.toInt();
        else if (a == "--idle") o.idle = v.toInt();
        else if (a == "--dulanip") o.dulanip = v;
        else if (a == "--baseline") o.baseline = v;
        else if (a == "--only") o.only = v.split(',');
        else if (a == "--qt-relay") { o.qtRelay = true; continue; }
        else return Usage();
        ++i;
    }
    if (o.dulanip.isEmpty() || o.seconds <= 0 || o.rounds <= 0)
        return Usage();
    // The idle connections and the servers' sides of them: the children inherit the limit.
    rlimit limit{};
    // Raised to the hard limit before any child is started.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    // Paced scenarios use the chosen baud rate, unpaced ones 0; idle adds o.idle silent
    // connections beside 8 clients.
    const std::vector<Scenario> all = {
        {"paced1", o.baud, 1, 0}, {"paced8", o.baud, 8, 0}, {"unpaced1", 0, 1, 0},
        {"unpaced8", 0, 8, 0}, {"idle", 0, 8, o.idle}};
    const bool baseline = !o.baseline.isEmpty();
    Target relay(o.qtRelay ? "Qt relay" : "relay", o.replyBytes), off("DULANIP", o.replyBytes),
        on(baseline ? "baseline" : "DULANIP log", o.replyBytes);
    // The starts short-circuit, so a failure leaves the later targets unstarted; Stop is still
    // called on all three before exiting.
    if (!relay.StartRelay(o.qtRelay) || !off.StartServer(o.dulanip, false)
        || !on.StartServer(baseline ? o.baseline : o.dulanip, !baseline)) {
        std::fprintf(stderr, "server_kit: a program did not start (%s)\n", qPrintable(o.dulanip));
        for (Target *t : {&relay, &off, &on})
            t->Stop();
        return 1;
    }
    std::vector<Target *> targets{&relay, &off, &on};
    // A byte is 10 bits on the line. At 115200 Bd that is 11 520 bytes/s; with the default request
    // and 32 reply bytes a round trip is 16 + 40 = 56 bytes, so about 205.7 round trips/s.
    const double wireLimit = double(o.baud) / 10.0 / relay.station.WireBytes(RequestText);
    std::printf("%d rounds of %.1f s; request \"%s\", %d bytes on the wire per round trip; wire limit at %d Bd:"
                " %.1f round trips/s\n\n", o.rounds, o.seconds, RequestText.constData(),
                relay.station.WireBytes(RequestText), o.baud, wireLimit);
    std::printf("%-9s %-12s %9s %9s %8s %9s %7s %8s %8s %9s %9s\n", "scenario", "program", "trips/s", "CPU us/rt",
                "r+w /rt", "wire", "errors", "min/cli", "x relay", "CPU x rel", baseline ? "base/new" : "log on/off");
    std::fflush(stdout);
    for (const Scenario &s : all) {
        if (!o.only.isEmpty() && !o.only.contains(s.name))
            continue;
        for (Target *t : targets)
            t->station.SetBaud(s.baud);
        std::vector<std::vector<Run>> runs(targets.size());
        std::vector<std::vector<double>> ratio(targets.size()), cpuRatio(targets.size());
        std::vector<double> logCost;
        for (int r = 0; r < o.rounds; ++r) {
            std::vector<Run> round(targets.size());
            for (size_t k = 0; k < targets.size(); ++k) {
                // Round r starts with target r mod 3, for example 1, 2, 0 when r is 1, so each
                // program runs first, second and third equally often and drift over time is spread
                // evenly.
                const size_t i = (k + size_t(r)) % targets.size();   // each takes each turn
                round[i] = Measure(*targets[i], s, o);
                runs[i].push_back(round[i]);
            }
            for (size_t i = 0; i < targets.size(); ++i) {
                // Each target's rate and CPU are set against the relay's in the same round, and
                // give 0 when the relay had none.
                ratio[i].push_back(round[0].perSecond > 0 ? round[i].perSecond / round[0].perSecond : 0);
                cpuRatio[i].push_back(round[0].cpuUsPerTrip > 0 ? round[i].cpuUsPerTrip / round[0].cpuUsPerTrip : 0);
            }
            // The third target against the second in the same round: log on over log off, or
            // baseline over the current build.
            logCost.push_back(round[1].perSecond > 0 ? round[2].perSecond / round[1].perSecond : 0);
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            std::vector<double> rate, cpu, io, minShare;
            long errors = 0;
            for (const Run &run : runs[i]) {
                rate.push_back(run.perSecond);
                cpu.push_back(run.cpuUsPerTrip);
                io.push_back(run.ioCallsPerTrip);
                minShare.push_back(double(run.minShare));
                errors += run.errors;
            }
            // The share of the wire limit is shown only for paced scenarios, since unpaced ones
            // have no line rate.
            const QString wire = s.baud > 0 ? QString::number(Median(rate) / wireLimit, 'f', 3) : "-";
            // The log or baseline ratio is printed only on the third target's row.
            const QString logRatio = i == 2 ? QString::number(Median(logCost), 'f', 2) : "";
            std::printf("%-9s %-12s %9.0f %9.1f %8.1f %9s %7ld %8.0f %8.2f %9.2f %9s\n", qPrintable(s.name),
                        qPrintable(targets[i]->name), Median(rate), Median(cpu), Median(io), qPrintable(wire), errors,
                        Median(minShare), Median(ratio[i]), Median(cpuRatio[i]), qPrintable(logRatio));
        }
        std::fflush(stdout);
    }
    PrintIdle(targets);
    for (Target *t : targets)
        t->Stop();
    return 0;
}
