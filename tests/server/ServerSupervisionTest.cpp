// The server's supervision: bus timeout, baud search, terminal memo and log switches.
#include "BusFrame.h"
#include "Clock.h"
#include "ModalAnswers.h"
#include "PrintCheck.h"
#include "ServerFixture.h"
#include "SimLines.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <QTextBlock>
#include <thread>

namespace {
// Fake time that lets the other threads run while the server pauses.
struct SteppingClock : FakeClock
{
    void pause(int ms) override
    {
        FakeClock::pause(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

// The simulator plays a modem, whose lines the server reads.
void PlayModem(TULANForm &form, StationSim &sim)
{
    StationSim::Modem modem;
    modem.enabled = true;
    sim.setModem(modem);
    form.RS232Modem1.SetPort(0);
    form.RS232Modem1.SetModemLines(std::make_shared<SimLines>(sim));
    form.RS232Modem1.SetPort(1);
}
} // namespace

TEST(BaudSearch, NextBaudIndex)
{
    const std::pair<int, int> table[] = {{0, 1}, {1, 2}, {5, 6}, {9, 11}, {10, 11}, {12, 13}, {13, 3}, {17, 3}};
    for (const auto &[from, to] : table)
        EXPECT_EQ(NextBaudIndex(from), to) << from;
    EXPECT_TRUE(IsVersionAnswer("VER\r\nR7222 V3.12"));
    EXPECT_TRUE(IsVersionAnswer("<<ERR>>"));
    EXPECT_FALSE(IsVersionAnswer("R7222 V3.12"));
    EXPECT_FALSE(IsVersionAnswer(""));
}

TEST_F(ServerTest, TheBaudSearchStopsAtTheRateTheStationAnswersOn)
{
    SteppingClock fake;
    setProgramClock(&fake);
    start();
    sim.setProbeBaud(1200);
    form->Autoabgleich1Click();
    ASSERT_TRUE(form->AdjustmentRunning());
    int probes = 0;
    const auto tick = [&] {
        fake.advance(3001);
        form->Timer1Timer();
        if (!form->AdjustmentRunning())
            return;
        // The probe goes at the new rate after the pause; its answer comes in on the event loop.
        fake.advance(AdjustPauseMs);
        ++probes;
        ASSERT_TRUE(WaitFor([&] { return sim.received().count("VER\n") == probes; }));
        if (sim.slaveBaud() == 1200) {
            ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("R7222 V3.12"); }));
        }
    };
    QList<int> tried;
    for (int i = 0; i < 10 && form->AdjustmentRunning(); ++i) {
        tick();
        if (form->AdjustmentRunning())
            tried << BaudRateValue(form->RS232Modem1.BaudRate());
    }
    EXPECT_FALSE(form->AdjustmentRunning());
    const qsizetype prompts = form->Memo1->toPlainText().count("A1>");
    EXPECT_EQ(tried, (QList<int>{300, 600, 1200}));
    EXPECT_EQ(sim.slaveBaud(), 1200);
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("Success: " + sim.slavePath() + ":1200,8,None,1,OFF"); }));
    // Success ends with CAN and the memo's line.
    EXPECT_TRUE(WaitFor([&] { return sim.received().contains('\x18'); }));
    // A new search goes on after the rate found; it starts once the line is quiet again: the
    // prompt after CAN and the answer to the memo's line have come.
    EXPECT_TRUE(WaitFor([&] {
        return form->Memo1->toPlainText().count("A1>") >= prompts + 2 && form->Status().ready;
    }));
    form->Autoabgleich1Click();
    tick();
    EXPECT_EQ(form->RS232Modem1.BaudRate(), B_2400);
    form->Autoabgleich1Click();
    form.reset();
    setProgramClock(nullptr);
}

// Between the purge and the next rate the search waits without holding up the event loop;
// clients are answered with the server's message while it runs, by the station once it is off.
TEST_F(ServerTest, ClientsAreServedWhileTheBaudSearchRuns)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    form->Autoabgleich1Click();
    fake.advance(form->Settings().ulanTimeout + 1);
    form->Timer1Timer();
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), "\r\n" + QByteArray(BusBusyText) + "\x1a");
    EXPECT_EQ(form->RS232Modem1.BaudRate(), B_9600);
    EXPECT_EQ(sim.received().count("VER\n"), 0);
    fake.advance(AdjustPauseMs);
    ASSERT_TRUE(WaitFor([&] { return sim.received().count("VER\n") == 1; }));
    EXPECT_EQ(form->RS232Modem1.BaudRate(), B_300);
    form->Autoabgleich1Click();
    // The probe's answer, now station output, is in before the next request goes.
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("R7222 V3.12"); }));
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, ABusTimeoutStartsTheSearchWhenAsked)
{
    SteppingClock fake;
    setProgramClock(&fake);
    start([](IniFile &ini) { ini.WriteInteger("PROGRAMM", "AUTOABGLEICH", 1); });
    Client c(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    fake.advance(3001);
    form->Timer1Timer();
    EXPECT_EQ(form->Status().timeouts, 1);
    EXPECT_TRUE(form->AdjustmentRunning());
    form->Timer1Timer();
    EXPECT_EQ(form->Status().state, ULANAbgl);
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, AStationSilentAfterACancelIsTimedOut)
{
    SteppingClock fake;
    setProgramClock(&fake);
    start();
    sim.setCancelPrompt(false);
    Client c(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    c.send("\x03\x18\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.received().contains('\x18'); }));
    EXPECT_EQ(form->Status().state, ULANCan);
    fake.advance(3001);
    form->Timer1Timer();
    EXPECT_EQ(form->Status().timeouts, 1);
    EXPECT_EQ(form->QueueCount(), 0);   // the memo line the cancel queued went with the queue
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    fake.advance(BusTransfer::QuietGapMs);
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, AStreamingReplyIsNeverTimedOut)
{
    SteppingClock fake;
    setProgramClock(&fake);
    start();
    Client c(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    // The station streams its answer a line at a time. Before each line the bus was quiet for
    // just under the timeout; the next line goes out once the server has taken the one before,
    // so no two lines can arrive as one batch.
    const QByteArray frame = "\x06" "00A1;ZENTRALE;R7222 ;V3.12\r\nB;HALLE2;R7221 ;V2.40\r\n"
                             "C2;LAGER;ZOL-T ;V1.05\x1a";
    uint32_t sum = 0;
    for (char ch : frame)
        sum += uint8_t(ch);
    const QByteArray reply = frame + ChecksumText(sum) + "\r\nA1>";
    const int partsAfter[] = {1, 2, 2, 3};   // the line with the sum ends no part
    qsizetype from = 0;
    for (int parts : partsAfter) {
        fake.now = form->Status().lastActivity + 2999;
        form->Timer1Timer();
        EXPECT_EQ(form->Status().timeouts, 0) << parts;
        const qsizetype lf = reply.indexOf('\n', from);
        const qsizetype to = lf < 0 ? reply.size() : lf + 1;
        sim.sendRaw(reply.mid(from, to - from));
        from = to;
        ASSERT_TRUE(WaitFor([&] {
            return form->Status().lastActivity == fake.now && c.got.count('\x1a') == parts;
        })) << parts;
    }
    // No part is lost, each line came as a part of its own.
    EXPECT_EQ(c.got, QByteArray("\r\nA1;ZENTRALE;R7222 ;V3.12\r\n\x1a" "B;HALLE2;R7221 ;V2.40\r\n\x1a"
                                "C2;LAGER;ZOL-T ;V1.05\r\nA1>\x1a"));
    EXPECT_EQ(from, reply.size());
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, EnterSendsTheCaretLineOrEachSelectedLine)
{
    start();
    QPlainTextEdit *memo = form->Memo1;
    memo->clear();
    EXPECT_EQ(form->StatusPanels.at(2)->text(), "0;0");
    memo->setPlainText("ver.\nB: ver.\nC2: ver.");
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(7);   // in the second line
    memo->setTextCursor(cursor);
    EXPECT_EQ(form->StatusPanels.at(2)->text(), "1;2");
    const size_t before = sim.frames().size();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return memo->toPlainText().endsWith("R7221 V2.40;HALLE2\nA1>"); }));
    EXPECT_EQ(sim.frames().size(), before + 1);
    EXPECT_EQ(memo->toPlainText().count('\n'), 4);   // the line was not split

    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Enter);
    EXPECT_TRUE(WaitFor([&] { return sim.frames().size() == before + 1 + 3 && form->Status().ready; }));
    // The operator's lines as they were; the station's reply lines do not go back to it.
    EXPECT_EQ(sim.frames().at(before + 2), QByteArray("\x02\x16\x16" "B: ver.\n0221\r"));
    EXPECT_EQ(sim.frames().size(), before + 1 + 3);
}

TEST_F(ServerTest, TheLogIsWrittenOnlyWithLoggingOn)
{
    start();
    const QString logName = ProgramFolder::dataFolder() + ProgramFolder::executableName() + ".LOG";
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    c.replies();
    EXPECT_FALSE(QFile::exists(logName));
    form->ProtokollMemo->trigger();
    c.send("\x02VER\n");
    c.replies();
    // Written a moment later, without a flush from outside.
    QByteArray text;
    EXPECT_TRUE(WaitFor([&] {
        QFile log(logName);
        text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return text.contains("DATA TO: 127.0.0.1");
    }));
    EXPECT_TRUE(text.contains("FROM CLIENT: 127.0.0.1 \x02VER")) << text.toStdString();
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("FROM CLIENT: 127.0.0.1"); }));
}

// With WRITECHECK the frame written and the sum checked reach the memo though the log is off;
// without it neither does.
TEST_F(ServerTest, WriteCheckShowsTheBusLinesInTheMemoWithTheLogOff)
{
    for (const bool check : {true, false}) {
        start([check](IniFile &ini) { ini.WriteBool("PROGRAMM", "WRITECHECK", check); });
        Client c(form->ServerPort());
        c.send("\x02VER\n");
        EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
        const QString memo = form->Memo1->toPlainText();
        EXPECT_EQ(memo.contains("SUM OK : "), check) << memo.toStdString();
        EXPECT_EQ(memo.contains("WRITECOM: 12 12->\x02\x16\x16\x02VER"), check) << memo.toStdString();
        EXPECT_FALSE(memo.contains("FROM CLIENT"));
        EXPECT_FALSE(QFile::exists(ProgramFolder::dataFolder() + ProgramFolder::executableName() + ".LOG"));
        form.reset();
    }
}

// However long the request a client sends, its log line quotes a bounded part of it.
TEST_F(ServerTest, ALogLineQuotesABoundedPartOfARequest)
{
    start([](IniFile &ini) { ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1); });
    Client c(form->ServerPort());
    c.send("\x02" + QByteArray(60000, 'x') + "\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<COMMAND TOO LONG>>\x1a"));
    form->Dispatcher().Log().Flush();
    QFile log(ProgramFolder::dataFolder() + ProgramFolder::executableName() + ".LOG");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    const auto quoting = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.contains("FROM CLIENT"); });
    ASSERT_NE(quoting, lines.end());
    EXPECT_TRUE(quoting->contains("... (58977 more)")) << quoting->left(100).toStdString();
    for (const QByteArray &line : lines)
        EXPECT_LT(line.size(), MaxQuoted + 100);
}

// Past its bound the log becomes the old log, and the new one says so in its first line.
TEST_F(ServerTest, TheLogPastItsBoundBecomesTheOldLog)
{
    start([](IniFile &ini) { ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1); });
    const QString base = ProgramFolder::dataFolder() + ProgramFolder::executableName();
    form->Dispatcher().Log().Flush();
    QFile::remove(base + ".OLD");
    ASSERT_TRUE(QFile(base + ".OLD").open(QIODevice::WriteOnly));   // an older one, replaced
    // Grown to the bound; sparse, so it takes no room.
    ASSERT_TRUE(QFile::resize(base + ".LOG", MaxLogBytes));
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    form->Dispatcher().Log().Flush();
    EXPECT_GT(QFileInfo(base + ".OLD").size(), MaxLogBytes);
    QFile log(base + ".LOG");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray fresh = log.readAll();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d ->LOG CONTINUED: the earlier lines are in "
                                   + QRegularExpression::escape(base + ".OLD") + "\r\n")
                    .match(QString::fromLatin1(fresh)).hasMatch()) << fresh.left(200).toStdString();
    EXPECT_LT(fresh.size(), 4096);
}

TEST(TerminalMemo, PrintHeader)
{
    const QString header = PrintHeaderText("DULANIP", "", QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    EXPECT_EQ(header, "DULANIP -  - 05.03.2024 07:09");
}

TEST_F(ServerTest, TheMemoIsSavedLoadedAndCleared)
{
    start();
    form->Memo1->setPlainText(QString("Zähler 1\nB: ver."));
    const QString name = dir.filePath("memo.txt");
    ASSERT_TRUE(form->SaveMemo(name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Z\xe4hler 1\r\nB: ver.\r\n"));
    form->Memo1->selectAll();
    form->Lschen1Click();
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
    ASSERT_TRUE(form->LoadMemo(name));
    EXPECT_EQ(form->Memo1->toPlainText(), QString("Zähler 1\nB: ver."));
    EXPECT_EQ(form->MemoFileName(), name);
    EXPECT_FALSE(form->Memo1->document()->isModified());
    form->FileNew();
    EXPECT_EQ(form->MemoFileName(), "Untitled");
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

// A file's last line break ends its last line: loaded and saved unchanged, a memo file stays
// the same, byte for byte; one without a last break gets it once.
TEST_F(ServerTest, AMemoFileLoadedAndSavedUnchangedStaysTheSame)
{
    start();
    struct Case { QByteArray file, saved; };
    const Case cases[] = {
        {"", ""},
        {"one\r\n", "one\r\n"},
        {"Z\xe4hler 1\r\nB: ver.\r\n", "Z\xe4hler 1\r\nB: ver.\r\n"},
        {"a\r\n\r\n\r\n", "a\r\n\r\n\r\n"},
        {"\r\n\r\nlast\r\n", "\r\n\r\nlast\r\n"},
        {"no last break", "no last break\r\n"},
        {"no-break\xa0space\r\n", "no-break\xa0space\r\n"},
    };
    const QString name = dir.filePath("memo.txt"), again = dir.filePath("again.txt");
    for (const Case &k : cases) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(k.file);
        file.close();
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(form->LoadMemo(round == 0 ? name : again));
            ASSERT_TRUE(form->SaveMemo(again));
            QFile saved(again);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), k.saved) << k.file.toStdString() << " round " << round;
        }
    }
}

// Without a printer the memo goes to a PDF file named after the program, not after the log path
// the caption shows; a line wider than the page goes on in the next.
TEST_F(ServerTest, TheMemoPrintsOnThePageIntoAFileNamedAfterTheProgram)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    start();
    form->setWindowTitle("DULANIP " + dir.filePath("DULANIP.LOG"));
    form->Memo1->setPlainText("B: ver.\n" + QString("0123456789 ").repeated(30));
    ModalAnswers answers;
    answers.fileName = dir.filePath("memo.pdf");
    form->FilePrint();
    EXPECT_EQ(answers.proposedFiles, QStringList{QCoreApplication::applicationName() + ".pdf"});
    const std::vector<PdfWord> words = PdfWords(answers.fileName);
    EXPECT_EQ(PdfPageTexts(words).join(' ').count("0123456789"), 30);
    const QRectF printable = QPrinter(QPrinter::HighResolution).pageLayout().paintRect(QPageLayout::Point);
    EXPECT_EQ(PrintFaults(words, printable), QStringList());
}

TEST_F(ServerTest, RequestsReachTheStationOverADialledLine)
{
    start();
    PlayModem(*form, sim);
    TModemCommands commands = form->RS232Modem1.Commands();
    commands.WaitConnect = 40;
    form->RS232Modem1.SetCommands(commands);
    form->DialOrHangUp("0815");
    EXPECT_TRUE(WaitFor([&] { return sim.frames().back() == QByteArray("AT&FX3DP0815\r"); }));
    EXPECT_TRUE(WaitFor([&] { return form->Status().state == ModCon; })) << form->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("ModCon 9600 CONNECT 9600"); }));
    EXPECT_TRUE(form->Memo1->toPlainText().contains("START DIALING: AT&FX3DP0815"));
    Client c(form->ServerPort());
    c.send("\x02" "B: ver.\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7221 V2.40;HALLE2\x1a"));
    // Hanging up drops DTR; the simulated modem then loses the carrier.
    form->DialOrHangUp(QString());
    EXPECT_TRUE(WaitFor([&] { return form->RS232Modem1.ConnectStatus() == stOffLine; }));
    EXPECT_FALSE(sim.carrier());
}

// While the modem waits after its init command and for its answer to the dial, clients are
// accepted, read and answered: with the server's message, as the line is the modem's. Once the
// dial has failed the station answers again.
TEST_F(ServerTest, ClientsAreServedWhileTheModemDials)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    StationSim::Modem silent;
    silent.enabled = true;
    silent.silent = true;
    sim.setModem(silent);
    const QByteArray busy = "\r\n" + QByteArray(BusBusyText) + "\x1a";
    form->DialOrHangUp("0815");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().back() == "AT&FX3\r"; }));
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), busy);
    fake.advance(TRS232Modem::InitPauseMs);
    ASSERT_TRUE(WaitFor([&] { return sim.frames().back() == "AT&FX3DP0815\r"; }));
    EXPECT_TRUE(form->RS232Modem1.Waiting());
    Client d(form->ServerPort());
    d.send("\x02VER\n");
    EXPECT_EQ(d.replies(), busy);
    fake.advance(TRS232Modem::DialAnswerMs);
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("SERI:ERR_NoModemResponse (Dial)"); }));
    sim.setModem(StationSim::Modem{});
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    form.reset();
    setProgramClock(nullptr);
}

// Settings applied during a connection wait for its hang-up: the rate changes once the carrier
// has gone, and clients are answered meanwhile.
TEST_F(ServerTest, SettingsAppliedWhileConnectedReachThePortAfterTheHangUp)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    PlayModem(*form, sim);
    form->DialOrHangUp("0815");
    fake.advance(TRS232Modem::InitPauseMs);
    ASSERT_TRUE(WaitFor([&] { return form->RS232Modem1.ConnectStatus() == stOnLine; }));
    ServerSettings changed = form->Dispatcher().Current();
    changed.port.baudRate = B_19200;
    form->Dispatcher().Apply(changed);
    EXPECT_TRUE(form->RS232Modem1.HangingUp());
    EXPECT_EQ(form->RS232Modem1.BaudRate(), B_9600);
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), "\r\n" + QByteArray(BusBusyText) + "\x1a");
    fake.advance(TRS232Modem::HangUpCommandMs);
    EXPECT_TRUE(WaitFor([&] { return form->RS232Modem1.BaudRate() == B_19200; }));
    EXPECT_FALSE(form->RS232Modem1.HangingUp());
    EXPECT_EQ(form->RS232Modem1.ConnectStatus(), stOffLine);
    EXPECT_EQ(form->StatusPanels.at(0)->text(), sim.slavePath() + ":19200,8,None,1,OFF");
    form.reset();
    setProgramClock(nullptr);
}

TEST_F(ServerTest, ARingWhileIdleIsAnswered)
{
    start();
    sim.sendRaw("RING\r\n");
    EXPECT_TRUE(WaitFor([&] { return sim.received().contains("ATA\r"); }));
    EXPECT_EQ(form->RS232Modem1.ModulStatus(), moWaitConnect);
}

TEST_F(ServerTest, TheMemoKeepsItsNewestLines)
{
    start();
    QByteArray output;
    for (int i = 0; i < MaxMemoLines + 100; ++i)
        output += "Zeile " + QByteArray::number(i) + "\r";
    sim.sendRaw(output);
    const QString last = "Zeile " + QString::number(MaxMemoLines + 99);
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->document()->lastBlock().previous().text() == last; }));
    EXPECT_EQ(form->Memo1->blockCount(), MaxMemoLines);
    EXPECT_EQ(form->Memo1->document()->firstBlock().text(), "Zeile 101");   // the last block is the empty new line
}
