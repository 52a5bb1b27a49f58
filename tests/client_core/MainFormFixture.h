/*
 * Gives main-window tests a fresh data folder, a separate per-user config folder and a settings
 * file name, plus a loopback TCP server whose replies come late. The server splits incoming bytes
 * into newline-ended requests, drops each request's first byte, and answers each one 40 ms later.
 * Tests write PROGRAMM keys through useServer or writeSettings. They then wait on the server's
 * counters or the form's state with WaitFor, which keeps the event loop running.
 */
#pragma once
// The main window on a fresh data folder and a fake clock, and a LAN server stand-in on loopback.

#include "SessionFixture.h"

#include "IniFile.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>


// Runs events in slices of up to 10 ms until done holds or ms milliseconds pass. It checks done
// once more at the end, so a condition that turns true on the last slice still counts.
inline bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A LAN server stand-in on loopback that answers each request after a while, and notes
// whether a request ever arrived while the previous one was still unanswered.
class SlowServer : public QObject
{
public:
    // The server listens on a port it chooses. Each new connection replaces peer, so only the
    // latest connection is read and answered, while connections counts all of them.
    explicit SlowServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        server.listen(address);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            ++connections;
            connect(peer, &QTcpSocket::readyRead, this, [this] { read(); });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QTcpSocket *peer = nullptr;
    // Holds each request's text without its leading byte; received holds the raw bytes.
    QStringList requests;
    QByteArray received;
    int connections = 0;
    // unanswered counts the requests whose reply timer has not fired yet; overlapped stays true
    // once any request arrived while another was still pending.
    int unanswered = 0;
    bool overlapped = false;

private:
    // Example: "\x02ver\nX" records the request "ver" and keeps "X" in the buffer until its
    // newline arrives.
    void read()
    {
        const QByteArray bytes = peer->readAll();
        received += bytes;
        buffer += bytes;
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray request = buffer.left(end).mid(1);
            buffer.remove(0, end + 1);
            requests += QString::fromLatin1(request);
            overlapped = overlapped || unanswered > 0;
            ++unanswered;
            // The reply goes to whatever peer is current when the timer fires.
            QTimer::singleShot(40, this, [this, request] {
                --unanswered;
                peer->write("\r\n" + request + " ok\x1a");
            });
        }
    }
    QByteArray buffer;
};

class MainFormTest : public ::testing::Test
{
protected:
    // The data folder is set before settingsFolder() is asked, so the INI path lands inside the
    // temporary folder.
    void SetUp() override
    {
        ProgramFolder::setDataFolderForTests(dir.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));   // the per-user key
        iniName = ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI";
    }
    void TearDown() override { ProgramFolder::setDataFolderForTests(QString()); }

    void writeSettings(const std::vector<std::pair<QString, QString>> &programm)
    {
        IniFile ini(iniName);
        for (const auto &[key, value] : programm)
            ini.WriteString("PROGRAMM", key, value);
    }

    // The settings point at the server; further PROGRAMM keys as given.
    void useServer(const SlowServer &server, std::vector<std::pair<QString, QString>> programm = {})
    {
        programm.insert(programm.begin(), {{"HOST", server.server.serverAddress().toString()},
                                           {"TCPIPPORT", QString::number(server.port())}});
        writeSettings(programm);
    }

    QString logText() const
    {
        QFile f(dir.path() + "/" + ProgramFolder::executableName() + ".LOG");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Declared first, so it is built before the temporary folder and destroyed after it.
    FakeClockScope clockScope;
    QTemporaryDir dir;
    QString iniName;
};

