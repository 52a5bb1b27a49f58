// A terminal window of the client, through the LAN server, to the station simulator and back.
#include "Terminal.h"

#include "AllgHilfe.h"
#include "ClientTexts.h"

#include "Clock.h"
#include "EndToEndTest.h"
#include "MdiFrame.h"
#include "ServerProcess.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A new terminal window with the text, Enter pressed at its end.
TTermForm *TypeInNewTerminal(TMainForm &main, const QString &text)
{
    auto *terminal = new TTermForm(main);
    main.MdiArea()->addSubWindow(terminal);
    WindowRegistry::instance().add(terminal);
    terminal->show();
    terminal->Memo1->setPlainText(text);
    terminal->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(terminal->Memo1, Qt::Key_Return);
    return terminal;
}

class EndToEnd : public EndToEndTest
{
protected:
    TTermForm *typeInNewTerminal(const QString &text) { return TypeInNewTerminal(*main, text); }
};

// The server as the program it is, in a process of its own: it reads the client's abort while
// the client pauses after sending it, before the client's next frame goes (in one process the
// two would meet in one read, which is a request). The client's pauses last until the station
// has the CAN, however loaded the machine is.
class AbortEndToEnd : public ::testing::Test
{
protected:
    struct PauseUntilCancelled : Clock
    {
        Clock &real = programClock();
        const StationSim &sim;
        explicit PauseUntilCancelled(const StationSim &s) : sim(s) {}
        int64_t tickMs() override { return real.tickMs(); }
        void pause(int ms) override
        {
            real.pause(ms);
            StationSim::waitUntil([this] { return sim.received().contains('\x18'); }, 20000);
        }
    };

    void SetUp() override
    {
        ProgramFolder::setDataFolderForTests(dir.path() + "/");
        server.Start(sim.slavePath());
        ASSERT_FALSE(HasFatalFailure());
        const int port = server.Port();
        ASSERT_GT(port, 0) << server.Log().toStdString();
        main = ConnectedClient(quint16(port), false);
        ASSERT_TRUE(main->Connected);
    }
    void TearDown() override
    {
        main.reset();
        ProgramFolder::setDataFolderForTests(QString());
    }
    void AltBackspace(TTermForm *terminal)
    {
        PauseUntilCancelled clock(sim);
        setProgramClock(&clock);
        QTest::keyClick(terminal->Memo1, Qt::Key_Backspace, Qt::AltModifier);
        setProgramClock(nullptr);
    }

    QTemporaryDir dir;
    StationSim sim;
    ServerProcess server;
    std::unique_ptr<TMainForm> main;
};

TEST_F(EndToEnd, AStationCommandTypedInTheTerminalGetsTheStationsReply)
{
    sim.withModel([](StationModel &model) { model.find(11)->name = QString::fromUtf8("KÜHLUNG"); });
    TTermForm *terminal = typeInNewTerminal("C2: ver.\ndirn");

    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().endsWith("A1>"); }))
        << terminal->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(terminal->Memo1->toPlainText().contains(QString::fromUtf8("\nB;KÜHLUNG;R7221 ;V")))
        << terminal->Memo1->toPlainText().toStdString();
    EXPECT_FALSE(terminal->Memo1->toPlainText().contains("ZOL-T V1.05"));   // only the caret line went
}

TEST_F(EndToEnd, TheStatusBarShowsTheCommandWithoutItsFrameOrAPassword)
{
    auto shown = [this] { return main->StatusText(TMainForm::spCommand); };
    TTermForm *terminal = typeInNewTerminal("A1: ver.");
    ASSERT_TRUE(WaitFor([&] { return shown().contains("ver."); }));
    EXPECT_TRUE(shown().endsWith(" A1: ver.")) << shown().toStdString();

    ASSERT_TRUE(WaitFor([&] { return !main->Session().InFlight().Busy; }));
    terminal->Memo1->appendPlainText(" a1:LOGIN 3 geheim");
    QTest::keyClick(terminal->Memo1, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return shown().contains("LOGIN"); }));
    EXPECT_TRUE(shown().endsWith(" a1:LOGIN")) << shown().toStdString();
    EXPECT_FALSE(shown().contains(QChar(0x02)));
}

TEST_F(EndToEnd, AStationsHelpTextShowsInTheHelpWindow)
{
    sim.withModel([](StationModel &model) {
        model.attached().help["KANAL"] = {QString::fromUtf8("Kanäle: Namen lesen"), "Kanal n=Name"};
    });
    main->RequestHelpText("A1: Kanal");
    TAbfrHelp *help = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QMdiSubWindow *window : main->MdiArea()->subWindowList())
            if (auto *h = qobject_cast<TAbfrHelp *>(window))
                help = h;
        return help && !help->Memo1->toPlainText().isEmpty();
    }));
    EXPECT_EQ(help->Memo1->toPlainText(), QString::fromUtf8("Kanäle: Namen lesen\nKanal n=Name"));
}

// No request frame on the bus carries the abort frame as data.
bool NoFrameCarriesTheAbort(const StationSim &sim)
{
    for (const QByteArray &frame : sim.frames())
        if (frame.contains("\x03\x18"))
            return false;
    return true;
}

TEST_F(AbortEndToEnd, AltBackspaceCancelsTheCommandOnTheBus)
{
    sim.injectFaults({StationSim::Fault::Silence});
    TTermForm *terminal = TypeInNewTerminal(*main, "A1: ver.");
    ASSERT_TRUE(WaitFor([&] { return !sim.frames().empty() && sim.frames().back().contains("ver."); }));
    AltBackspace(terminal);

    ASSERT_TRUE(WaitFor([&] { return sim.received().contains('\x18'); })) << sim.received().toStdString();
    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().endsWith("A1>"); }))
        << terminal->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(NoFrameCarriesTheAbort(sim));
    EXPECT_FALSE(terminal->Memo1->toPlainText().contains("UNKNOWN")) << terminal->Memo1->toPlainText().toStdString();
}

// Alt+Backspace during a long reply: one line tells of the abort and the station's prompt follows,
// without a timeout; nothing of the aborted reply comes after that line.
TEST_F(AbortEndToEnd, AnAbortedLongReplyEndsInOneLineAndThePrompt)
{
    sim.withModel([](StationModel &model) {
        model.addCommand("liste", [](StationModel &, SimStation &, const QString &) {
            QStringList lines;
            for (int i = 1; i <= 60; ++i)
                lines << QString("Zeile %1").arg(i);
            return lines;
        });
    });
    sim.setLineDelay(50);   // the station streams its lines
    TTermForm *terminal = TypeInNewTerminal(*main, "A1: liste");
    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().contains("Zeile 3\n"); }))
        << terminal->Memo1->toPlainText().toStdString();
    AltBackspace(terminal);

    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().endsWith("A1>"); }))
        << terminal->Memo1->toPlainText().toStdString();
    ASSERT_TRUE(WaitFor([&] {
        return sim.lineIdle() && !main->Session().InFlight().Busy && main->Session().CommandQueue().isEmpty();
    }));
    const QStringList lines = terminal->Memo1->toPlainText().split('\n');
    const QString aborted = FormatText(CaptionText(905), {QString()});   // ": transmission aborted"
    const auto abortLine = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(aborted); });
    ASSERT_NE(abortLine, lines.end()) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter(aborted).size(), 1);
    // The prompts asked for after the abort; the end of the aborted reply is not one of them.
    EXPECT_EQ(QStringList(abortLine + 1, lines.end()), QStringList({"A1>", "A1>"})) << lines.join('|').toStdString();
    EXPECT_FALSE(lines.contains("Zeile 60"));
}

// From the Enter on a command for a silent station to the message in the terminal, the operator
// waits the server's bus timeout and at most its one-second tick; the terminal takes the next
// command at once.
TEST_F(EndToEnd, ASilentStationIsReportedWithinTheBusTimeoutAndASecond)
{
    sim.injectFaults({StationSim::Fault::Silence});
    const int64_t busTimeout = 3000;   // the server's ULANTIMEOUT default
    TTermForm *terminal = typeInNewTerminal("A1: ver.");
    ASSERT_TRUE(WaitFor([&] { return !sim.frames().empty() && sim.frames().back().contains("ver."); }));
    QElapsedTimer waited;   // from the request on the bus
    waited.start();
    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().contains("<<TIMEOUT>>"); }, 20000))
        << terminal->Memo1->toPlainText().toStdString();
    // The tick, and a quarter second for a loaded machine to run the two programs' events.
    EXPECT_LE(waited.elapsed(), busTimeout + 1000 + 250);
    EXPECT_FALSE(main->Session().InFlight().Busy);   // no prompt follows: the line is free

    terminal->Memo1->appendPlainText("A1: ver.");
    QTest::keyClick(terminal->Memo1, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return terminal->Memo1->toPlainText().endsWith("A1>"); }))
        << terminal->Memo1->toPlainText().toStdString();
}

} // namespace
