// A terminal window of the client, through the LAN server, to the station simulator and back.
#include "Terminal.h"

#include "IniFile.h"
#include "MdiFrame.h"
#include "ProgramFolder.h"
#include "ServerIni.h"
#include "StationSim.h"
#include "ULANmain.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool pumpUntil(const std::function<bool()> &condition)
{
    return StationSim::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    });
}

TEST(TerminalEndToEnd, AStationCommandTypedInTheTerminalGetsTheStationsReply)
{
    QTemporaryDir dir;
    StationSim sim;
    ProgramFolder::setDataFolderForTests(dir.path() + "/");
    WriteSimulatorSettings(sim.slavePath());
    auto server = std::make_unique<TULANForm>();
    ASSERT_TRUE(pumpUntil([&] { return server->Memo1->toPlainText().endsWith("A1>"); }));

    {
        IniFile client(ProgramFolder::settingsFolder() + "CLIENT.INI");
        client.WriteString("PROGRAMM", "HOST", "127.0.0.1");
        client.WriteInteger("PROGRAMM", "TCPIPPORT", server->ServerPort());
    }
    auto main = std::make_unique<TMainForm>(QStringList{"OXAwin", "CLIENT.INI"});
    ASSERT_TRUE(pumpUntil([&] { return main->Connected; }));
    QCoreApplication::processEvents();

    auto *terminal = new TTermForm(main.get());
    main->MdiArea()->addSubWindow(terminal);
    WindowRegistry::instance().add(terminal);
    terminal->show();
    terminal->Memo1->setPlainText("C2: ver.");
    terminal->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(terminal->Memo1, Qt::Key_Return);

    ASSERT_TRUE(pumpUntil([&] { return terminal->Memo1->toPlainText().endsWith("A1>"); }))
        << terminal->Memo1->toPlainText().toStdString();
    EXPECT_EQ(terminal->Memo1->toPlainText(), "C2: ver.\nZOL-T V1.05\nA1>");

    main.reset();
    server.reset();
    ProgramFolder::setDataFolderForTests(QString());
}

} // namespace
