// The program itself, started as a process on the simulator's line.
#include "IniFile.h"
#include "ServerSettings.h"
#include "StationSim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct ServerProcess
{
    QTemporaryDir dir;
    QProcess process;

    // A copy of the program in a folder of its own, with its settings, lock and name service there.
    void Start(const QString &device)
    {
        const QString exe = dir.filePath("DULANIP");
        ASSERT_TRUE(QFile::copy(DULANIP_PATH, exe));
        QDir(dir.path()).mkdir("INI");
        IniFile ini(dir.filePath("INI/DULANIP.INI"));
        ServerSettings::WriteNewFile(ini, 0);
        ini.WriteInteger("PROGRAMM", "TCPIPPORT", 0);
        ini.WriteInteger("PROGRAMM", "AUTOPROGENDE", 0);
        ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1);
        ini.WriteString("SERIELL", "DEVICE", device);
        ini.WriteInteger("SERIELL", "HANDSHAKE", HandshakeOff);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = dir.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(exe, {});
        ASSERT_TRUE(process.waitForStarted());
    }
    QByteArray Log() const
    {
        QFile log(dir.filePath("DULANIP.LOG"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
};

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
