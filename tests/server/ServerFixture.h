#pragma once
// The whole server against the station simulator on a pseudo-terminal, with loopback clients.
#include "Clock.h"
#include "ServerIni.h"
#include "ProgramFolder.h"
#include "StationSim.h"
#include "TestSupport.h"
#include "ULANmain.h"

#include <QPlainTextEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct Client
{
    QTcpSocket socket;
    QByteArray got;
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
        socket.connectToHost("127.0.0.1", port);
        EXPECT_TRUE(WaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    // The bytes received until `count` SUBs have arrived.
    QByteArray replies(int count = 1, int timeoutMs = 20000)
    {
        WaitFor([&] { return got.count('\x1a') >= count; }, timeoutMs);
        return std::exchange(got, {});
    }
};

class ServerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    StationSim sim;
    std::unique_ptr<TULANForm> form;

    // Writes the settings the server finds at start; the device is the simulator's line.
    void start(const std::function<void(IniFile &)> &extra = {})
    {
        ProgramFolder::setDataFolderForTests(dir.path() + "/");
        WriteSimulatorSettings(sim.slavePath());
        if (extra) {
            IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
            extra(ini);
        }
        form = std::make_unique<TULANForm>();
        // The start-up line is answered with the prompt.
        ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().endsWith("A1>"); }))
            << form->Memo1->toPlainText().toStdString();
    }

    // A failed assertion leaves a test early and its fake clock goes with it: the real clock is
    // back before the server closes.
    void TearDown() override
    {
        setProgramClock(nullptr);
        form.reset();
        ProgramFolder::setDataFolderForTests(QString());
    }
};

