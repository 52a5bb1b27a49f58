// Starts the real client program, headless, from a copy in a fresh folder.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a copy of the built program in a temporary folder, with its own runtime and config folders,
// and makes the offscreen platform headless.
class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QFileInfo built(QStringLiteral(OXAWIN_PATH));
        QDir bin = built.dir();
        // Every shared library from the build folder is copied beside the copy of the program.
        for (const QString &lib : bin.entryList({"*.so", "*.so.*"}, QDir::Files))
            QFile::copy(bin.filePath(lib), dir.filePath(lib));
        ASSERT_TRUE(QFile::copy(built.filePath(), dir.filePath("OXAwin")));
        QDir(dir.path()).mkdir("run");
        // The runtime folder is made readable, writable and enterable by the owner only.
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    }
    void TearDown() override
    {
        // Both processes are killed and awaited, including one that was never started.
        for (QProcess *p : {&first, &second}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    void start(QProcess &p)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(dir.filePath("OXAwin"), {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess first, second;
};

// The first copy must write seven non-empty settings lines. The second copy, started in the same
// folder and environment, must report that the program is already running, while the first copy
// keeps running.
TEST_F(ProgramStartTest, CreatesItsSettingsAndRefusesASecondCopy)
{
    start(first);
    const QString ini = dir.filePath("INI/OXAwin.INI");
    QStringList trimmed;
    ASSERT_TRUE(WaitFor([&] {
        QFile f(ini);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        trimmed.clear();
        for (const QString &line : QString::fromLatin1(f.readAll()).split('\n'))
            if (!line.trimmed().isEmpty())
                trimmed += line.trimmed();
        return trimmed.contains("[HOSTS]");   // written last
    }, 15000));
    ASSERT_EQ(trimmed.size(), 7);
    // The LANGUAGE value depends on the environment, so it is checked by its prefix only.
    EXPECT_EQ(trimmed.mid(0, 4), QStringList({"[PROGRAMM]", "HOST=LocalHost", "OXATIMEOUT=20000", trimmed.at(3)}));
    EXPECT_TRUE(trimmed.at(3).startsWith("LANGUAGE="));
    EXPECT_EQ(trimmed.mid(4), QStringList({"TCPIPPORT=1700;DULANSTART", "[HOSTS]", "Local=LocalHost;1700;DULANSTART"}));

    start(second);
    QByteArray err;
    ASSERT_TRUE(WaitFor([&] {
        // Each round waits up to 50 ms for output and adds the whole error stream to what was read
        // before.
        second.waitForReadyRead(50);
        err += second.readAllStandardError();
        return err.contains("Application >OXAwin< is already running");
    }, 15000)) << err.constData();
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
