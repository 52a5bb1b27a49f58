#pragma once
// The program itself, started as a process on a line: a copy of it in a folder of its own, with
// its settings, lock and name service there. For test programs built with DULANIP_PATH.
#include "IniFile.h"
#include "ServerSettings.h"
#include "StationSim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

struct ServerProcess
{
    QTemporaryDir dir;
    QProcess process;

    // A copy of the program in a folder of its own, with its settings, lock and name service there.
    void Start(const QString &device, const std::function<void()> &inChild = {})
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
        if (inChild)
            process.setChildProcessModifier(inChild);
        process.start(exe, {});
        ASSERT_TRUE(process.waitForStarted());
    }
    // The listening port, once the log names it.
    int Port() const
    {
        int port = 0;
        StationSim::waitUntil([&] {
            const QByteArray log = Log();
            const qsizetype at = log.indexOf("Port   : ");
            port = at < 0 ? 0 : log.mid(at + 9, log.indexOf('\r', at) - at - 9).toInt();
            return port > 0;
        }, 20000);
        return port;
    }
    QByteArray Log() const
    {
        QFile log(dir.filePath("DULANIP.LOG"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    int Descriptors() const
    {
        return int(QDir(QString("/proc/%1/fd").arg(process.processId())).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    }
    int Threads() const
    {
        return int(QDir(QString("/proc/%1/task").arg(process.processId())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
    // Processor time used so far, in clock ticks.
    long CpuTicks() const
    {
        QFile stat(QString("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // After the name in parentheses: state is field 3, utime and stime fields 14 and 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields.at(11).toLong() + fields.at(12).toLong() : -1;
    }
    // Times its threads have gone to sleep and been woken; being taken off a busy processor does not count.
    long WakeUps() const
    {
        long switches = 0;
        const QString tasks = QString("/proc/%1/task").arg(process.processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(tasks + "/" + task + "/status");
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    switches += line.split(':').at(1).trimmed().toLong();
        }
        return switches;
    }
};

