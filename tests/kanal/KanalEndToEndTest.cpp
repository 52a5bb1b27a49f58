// The channel window through the real LAN server to the station simulator and back.

#include "IniFile.h"
#include "KanalForm.h"
#include "MdiFrame.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "ServerIni.h"
#include "StationSim.h"
#include "TestSupport.h"
#include "ULANmain.h"
#include "WindowCatalog.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class KanalEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFolder::setDataFolderForTests(dir.path() + "/");
        WriteSimulatorSettings(sim.slavePath());
        server = std::make_unique<TULANForm>();
        ASSERT_TRUE(WaitFor([&] { return server->Memo1->toPlainText().endsWith("A1>"); }));
        {
            IniFile client(ProgramFolder::settingsFolder() + "CLIENT.INI");
            client.WriteString("PROGRAMM", "HOST", "127.0.0.1");
            client.WriteInteger("PROGRAMM", "TCPIPPORT", server->ServerPort());
        }
        main = std::make_unique<TMainForm>(QStringList{"OXAwin", "CLIENT.INI"}, WindowCatalog());
        ASSERT_TRUE(WaitFor([&] { return main->Connected; }));
    }
    void TearDown() override
    {
        main.reset();
        server.reset();
        ProgramFolder::setDataFolderForTests(QString());
    }
    static bool Idle(TKanalForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    std::vector<QString> Values(const char *keyword)
    {
        std::vector<QString> values;
        sim.withModel([&](StationModel &model) { values = model.attached().params.at(keyword); });
        return values;
    }

    QTemporaryDir dir;
    StationSim sim;
    std::unique_ptr<TULANForm> server;
    std::unique_ptr<TMainForm> main;
};

TEST_F(KanalEndToEnd, ReadEditWriteAndReadBack)
{
    auto *w = static_cast<TKanalForm *>(main->DesktopWindows()->CreateWindow(wkKanal));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    const std::vector<QString> names = Values("KANAL");
    for (int row = 1; row <= int(names.size()); ++row)
        EXPECT_EQ(w->KanalDaten->GetCell(1, row), names.at(size_t(row - 1)));
    EXPECT_EQ(w->LONDaten->GetCell(5, 2).replace(',', '.'), Values("LONFAK").at(1));
    EXPECT_EQ(w->KanalDaten->GetCell(13, 5), "1");   // "Format##" names channel 5

    w->KanalDaten->SetCell(1, 3, "Speicher");
    w->LONDaten->SetCell(5, 2, "4");
    w->QueueWriteCommands(false);
    w->SendQueueHead();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 30000)) << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(Values("KANAL").at(2), "Speicher");
    EXPECT_EQ(Values("LONFAK").at(1), "4");
    EXPECT_EQ(Values("LONNEU").at(0), "1");
    EXPECT_EQ(w->KanalDaten->GetCell(1, 3), "Speicher");
    EXPECT_EQ(w->LONDaten->GetCell(5, 2), "4");
    for (TParaGrid *grid : w->Grids())
        EXPECT_EQ(grid->CountChanged(), 0);
}

} // namespace
