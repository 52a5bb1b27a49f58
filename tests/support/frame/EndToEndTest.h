#pragma once
// The LAN server on the station simulator's line and the client connected to it, with the
// program's window catalog. For test programs that link the server and include tests/server.

#include "IniFile.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"
#include "ServerIni.h"
#include "StationSim.h"
#include "TestSupport.h"
#include "ULANmain.h"
#include "WindowCatalog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The client with the program's window catalog, connected to the server at port.
inline std::unique_ptr<TMainForm> ConnectedClient(quint16 port, bool logging)
{
    {
        IniFile client(ProgramFolder::settingsFolder() + "CLIENT.INI");
        client.WriteString("PROGRAMM", "HOST", "127.0.0.1");
        client.WriteInteger("PROGRAMM", "TCPIPPORT", port);
        client.WriteInteger("PROGRAMM", "PROTOKOLL", logging ? 1 : 0);
    }
    auto main = std::make_unique<TMainForm>(QStringList{"OXAwin", "CLIENT.INI"}, WindowCatalog());
    EXPECT_TRUE(WaitFor([&] { return main->Connected; }));
    QCoreApplication::processEvents();
    return main;
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFolder::setDataFolderForTests(dir.path() + "/");
        WriteSimulatorSettings(sim.slavePath());
        if (logging) {
            IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
            ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1);
            ini.WriteInteger("PROGRAMM", "WRITECHECK", 1);
        }
        server = std::make_unique<TULANForm>();
        ASSERT_TRUE(WaitFor([&] { return server->Memo1->toPlainText().endsWith("A1>"); }));
        main = ConnectedClient(server->ServerPort(), logging);
        ASSERT_TRUE(main->Connected);
    }
    void TearDown() override
    {
        main.reset();
        server.reset();
        ProgramFolder::setDataFolderForTests(QString());
    }

    bool logging = false;   // both programs write their logs (set in the constructor)
    QTemporaryDir dir;
    StationSim sim;
    std::unique_ptr<TULANForm> server;
    std::unique_ptr<TMainForm> main;
};
