// The server against faults: cancels at the wrong moment, passwords in odd places, late replies,
// a line that goes away, signals.
#include "BusFrame.h"
#include "Clock.h"
#include "ServerFixture.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextBlock>

namespace {

QByteArray LogText(TULANForm &form)
{
    form.Dispatcher().Log().Flush();
    QFile log(ProgramFolder::dataFolder() + ProgramFolder::executableName() + ".LOG");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A one-frame reply as the station sends it.
QByteArray StationReply(const QByteArray &text, const QByteArray &address = "00")
{
    const QByteArray frame = "\x06" + address + text + "\x1a";
    uint32_t sum = 0;
    for (char c : frame)
        sum += uint8_t(c);
    return frame + ChecksumText(sum);
}

void LogOn(IniFile &ini)
{
    ini.WriteInteger("PROGRAMM", "PROTOKOLL", 1);
}

} // namespace

TEST_F(ServerTest, ACancelWithoutARequestOnTheBusIsIgnored)
{
    start();
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    const size_t frames = sim.frames().size();
    c.send("\x03\x18\x1a");
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("CANCEL IGNORED: 127.0.0.1"); }));
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    EXPECT_FALSE(sim.received().contains('\x18'));
    EXPECT_EQ(sim.frames().size(), frames + 1);
}

// A cancel acts out Enter in the memo: a line the operator wrote goes as it stands; a line the
// server wrote itself (a log line, a reply, the station's prompt) never goes, an empty line does.
TEST_F(ServerTest, ACancelNeverSendsALineTheServerWrote)
{
    start();
    QPlainTextEdit *memo = form->Memo1;
    // An operator's line after the station's prompt, and the reply to it, with its prompt.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "B: ver.");
    QTest::keyClick(memo, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return memo->toPlainText().endsWith("R7221 V2.40;HALLE2\nA1>"); }));
    Client c(form->ServerPort());
    // A client's reply, then the station's prompt on its own.
    c.send("\x02VER\n");
    c.replies();
    sim.sendRaw("\r\nZ9>");
    ASSERT_TRUE(WaitFor([&] { return memo->toPlainText().endsWith("\nZ9>"); }));
    const auto caretTo = [&](const QString &line) {
        for (QTextBlock b = memo->document()->lastBlock(); b.isValid(); b = b.previous()) {
            if (b.text().contains(line)) {
                QTextCursor cursor(b);
                cursor.movePosition(QTextCursor::EndOfBlock);
                memo->setTextCursor(cursor);
                return true;
            }
        }
        return false;
    };
    const struct { QString caretLine; QByteArray sent; } cases[] = {
        {"Z9>", ""},                                   // the station's prompt (the case seen)
        {"A1>", ""},                                   // the prompt that ends a reply
        {"R7221 V2.40", ""},                           // a reply line
        {"Port   : ", ""},                             // a log line
        {"A1>B: ver.", "A1>B: ver."},                  // the operator's own line
    };
    for (const auto &k : cases) {
        const size_t frames = sim.frames().size();
        sim.injectFaults({StationSim::Fault::Silence});
        c.send("\x02" "dirn\r\x1a");
        ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == frames + 1; }));
        ASSERT_TRUE(caretTo(k.caretLine)) << k.caretLine.toStdString();
        c.send("\x03\x18\x1a");
        c.replies();
        ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == frames + 2 && form->Status().ready; }));
        EXPECT_EQ(sim.frames().back(), BuildRequestFrame(k.sent, 1, true)) << k.caretLine.toStdString();
    }
}

TEST_F(ServerTest, PasswordsAreMaskedWhereverAndInWhateverPiecesTheyCome)
{
    start(LogOn);
    Client c(form->ServerPort());
    // A station line with more than one colon before the login.
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    sim.sendRaw("ECHO:A1: login 1 91002\r\n");
    EXPECT_EQ(c.replies(), QByteArray("\r\n<<UNDEFINED>>\x1a"));
    // An echo in two pieces while no request is on the bus.
    sim.sendRaw("A1: log");
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().endsWith("A1: "); }));
    sim.sendRaw("in 1 91003\rA1>");
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().endsWith("A1: login\nA1>"); }))
        << form->Memo1->toPlainText().toStdString();
    // A tab after the word, and two lines in one write.
    c.send("\x02" "B: login\t1 91008\n");
    c.replies();
    c.send("\x02whoami\n\x02login 1 91009\n");
    c.replies();
    const QByteArray log = LogText(*form);
    const QString memo = form->Memo1->toPlainText();
    for (const char *secret : {"91002", "91003", "91008", "91009"}) {
        EXPECT_EQ(LinesShowingSecret(QString::fromLatin1(log), secret), QStringList());
        EXPECT_EQ(LinesShowingSecret(memo, secret), QStringList());
    }
    EXPECT_TRUE(log.contains("READCOM: "));
    EXPECT_TRUE(log.contains("FROM CLIENT: 127.0.0.1 \x02whoami\x02login"));
}

// Where a password may stand in what a client sends and what a station answers: none of it
// reaches the log, nor the memo with its copy of the log on.
TEST_F(ServerTest, PasswordShapesStayOutOfTheLogAndTheMemo)
{
    start(LogOn);
    form->ProtokollMemo->trigger();
    form->ProtokollFile->trigger();
    Client c(form->ServerPort());
    const QByteArray requests[] = {
        "\x02log\x16in 1 91001\n",            // SYN inside the word: the bus gets "login"
        "\x02pass\x16wort 91002\n",
        "\x02\x16\x16LOGIN 1 91003\n",
        "\x02" "B: login\t1 91004\n",
        "\x02" "A1: kanal## **,login u 91005\n",
    };
    for (const QByteArray &request : requests) {
        c.send(request);
        c.replies();
    }
    // Station replies to "VER": one frame or lines up to the prompt, in pieces cut at `cut`.
    struct Reply { QByteArray text; bool lines; qsizetype cut; };
    const Reply replies[] = {
        {"login 1 77001", false, 0},             // the address runs into the word
        {"login 1 77002", false, 5},             // ... and the word is cut after "\x06A1lo"
        {"passwort 77003", false, 0},
        {"ver.\r\nA1: LOGIN 1 77004", false, 0},
        {"A1: login 1 77005\r\nA1: ok\r\n", true, 9},
    };
    for (const Reply &r : replies) {
        const size_t frames = sim.frames().size();
        sim.injectFaults({StationSim::Fault::Silence});
        c.send(r.lines ? "\x02VER\r\x1a" : "\x02VER\n");
        ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == frames + 1; }));
        const QByteArray frame = StationReply(r.text, "A1") + (r.lines ? "\r\nA1>" : "");
        if (r.cut > 0) {
            sim.sendRaw(frame.left(r.cut));
            ASSERT_TRUE(WaitFor([&] { return sim.lineIdle(); }));
        }
        sim.sendRaw(frame.mid(r.cut));
        c.replies();
    }
    const QByteArray log = LogText(*form);
    const QString memo = form->Memo1->toPlainText();
    // The bus traffic lines carry a millisecond count in which the digits may stand.
    for (int secret : {91001, 91002, 91003, 91004, 91005, 77001, 77002, 77003, 77004, 77005}) {
        EXPECT_EQ(LinesShowingSecret(QString::fromLatin1(log), QString::number(secret)), QStringList());
        EXPECT_EQ(LinesShowingSecret(memo, QString::number(secret)), QStringList());
    }
    EXPECT_TRUE(log.contains("FROM CLIENT: 127.0.0.1 \x02login")) << log.toStdString();
    // One line per batch: the reply cut after "\x06A1lo" is logged in two, its start held back.
    EXPECT_EQ(log.count("READCOM: 21/\x06" "A1login"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("READCOM: 5/\x06" "A1\r\n")) << log.toStdString();
}

TEST_F(ServerTest, ALateReplyOfAGivenUpRequestNeverReachesTheNextClient)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence, StationSim::Fault::Silence});
    a.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    fake.advance(3001);
    form->Timer1Timer();
    ASSERT_EQ(form->Status().timeouts, 1);
    EXPECT_EQ(a.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    b.send("\x02whoami\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 3 || form->QueueCount() == 1; }));
    // The station answers the request given up after all.
    sim.sendRaw(StationReply("R7222 V3.12"));
    ASSERT_TRUE(WaitFor([&] { return b.got.contains('\x1a') || form->Memo1->toPlainText().contains("R7222 V3.12"); }));
    fake.advance(BusTransfer::QuietGapMs);
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 3; }));
    sim.sendRaw(StationReply("A1: 1,5 [ZENTRALE]"));
    EXPECT_EQ(b.replies(), QByteArray("\r\nA1: 1,5 [ZENTRALE]\x1a"));
    EXPECT_TRUE(a.got.isEmpty());
    form.reset();
    setProgramClock(nullptr);
}

// A reply cut off while the station still sends, past the receive limit or not a reply at all:
// the request waiting goes on the bus only once the line has gone quiet, and gets its own reply.
TEST_F(ServerTest, AfterAReplyIsCutOffTheNextRequestWaitsForTheLineToGoQuiet)
{
    struct Case { const char *name; QByteArray start; };
    const Case cases[] = {{"past the limit", "\x06" "00"}, {"not a reply", "x"}};
    for (const Case &k : cases) {
        FakeClock fake;
        setProgramClock(&fake);
        start();
        sim.injectFaults({StationSim::Fault::Silence});
        const size_t frames = sim.frames().size();
        Client a(form->ServerPort());
        a.send("\x02VER\n");
        ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == frames + 1; })) << k.name;
        Client b(form->ServerPort());
        b.send("\x02whoami\n");
        ASSERT_TRUE(WaitFor([&] { return form->QueueCount() == 1; })) << k.name;
        // The station streams on, far past the limit and without an end.
        sim.sendRaw(k.start + QByteArray(4 * Bus::MaxReceive, 'a'));
        EXPECT_EQ(a.replies(), QByteArray("\r\n<<UNDEFINED>>\x1a")) << k.name;
        ASSERT_TRUE(WaitFor([&] { return sim.lineIdle(); })) << k.name;
        EXPECT_EQ(sim.frames().size(), frames + 1) << k.name;
        fake.advance(BusTransfer::QuietGapMs);
        EXPECT_EQ(b.replies(), QByteArray("\r\nA1: 1,5 [ZENTRALE]\x1a")) << k.name;
        EXPECT_EQ(sim.frames().size(), frames + 2) << k.name;
        form.reset();
        setProgramClock(nullptr);
    }
}

TEST_F(ServerTest, ALateReplyStartsAMemoLineOfItsOwnWithoutItsFrameBytes)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    Client c(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    c.send("\x02" "A1: 1,5\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    fake.advance(3001);
    form->Timer1Timer();
    ASSERT_EQ(form->Status().timeouts, 1);
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->document()->lastBlock().text().contains("ULANTOut"); }));
    const QString timeoutLine = form->Memo1->document()->lastBlock().text();
    // The reply comes after all, in two pieces.
    const QByteArray late = StationReply("A1: 1,5 [ZENTRALE]");
    sim.sendRaw(late.left(5));
    sim.sendRaw(late.mid(5));
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("[ZENTRALE]"); }));
    const QStringList lines = form->Memo1->toPlainText().split('\n');
    EXPECT_EQ(lines.at(lines.size() - 2), timeoutLine);
    EXPECT_EQ(lines.last(), "A1: 1,5 [ZENTRALE]");
    form.reset();
    setProgramClock(nullptr);
}

// The line goes away half-way through a reply: its client is told at once and a request that
// comes meanwhile waits. A pseudo-terminal is not opened again by the server: the next terminal
// under its number may be anyone's, and nothing tells it from the line. Apply in the settings
// dialog opens it again, and the queue goes on.
TEST_F(ServerTest, APseudoTerminalThatHungUpIsOpenedAgainOnlyByApply)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    a.send("\x02" "dirn\r\x1a");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    sim.sendRaw("\x06" "00A1;ZENTRALE;R7222 ;V3.12\r\n");
    ASSERT_TRUE(WaitFor([&] { return a.got.contains("ZENTRALE"); }));
    const QString line = sim.slavePath();
    sim.unplug();   // the other end is closed
    EXPECT_EQ(a.replies(2), QByteArray("\r\nA1;ZENTRALE;R7222 ;V3.12\r\n\x1a<<TIMEOUT>>\x1a"));
    ASSERT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("LINE CLOSED: " + line); }))
        << form->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().contains("LINE LOST: " + line));
    EXPECT_EQ(form->StatusPanels.at(0)->text(), "LINE LOST: " + line);
    b.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return form->QueueCount() == 1; }));

    // A new terminal under the line's number: the retry leaves it alone.
    ASSERT_TRUE(sim.plugBack());
    ASSERT_EQ(sim.slavePath(), line);
    for (int i = 0; i < 2; ++i) {
        fake.advance(ReopenIntervalMs);
        form->Timer1Timer();
    }
    ProcessEventsFor(100);
    EXPECT_EQ(form->RS232Modem1.Port(), 0);
    EXPECT_EQ(sim.frames().size(), 2u) << sim.frames().back().toStdString();
    EXPECT_FALSE(form->Memo1->toPlainText().contains("LINE BACK"));
    EXPECT_EQ(form->QueueCount(), 1);

    form->FormSchnitt()->BtnChangeClick();
    EXPECT_EQ(form->RS232Modem1.Port(), 1);
    EXPECT_EQ(b.replies(), QByteArray("\r\nR7222 V3.12;ZENTRALE\x1a"));
    form.reset();
    setProgramClock(nullptr);
}

// A close with a request on the bus waits for its answer, or gives it up at the bus timeout.
// Then the port and the connections are closed in steps, and clients are served meanwhile.
TEST_F(ServerTest, ACloseWaitsForTheRequestOnTheBus)
{
    FakeClock fake;
    setProgramClock(&fake);
    start();
    Client a(form->ServerPort());
    Client b(form->ServerPort());
    sim.injectFaults({StationSim::Fault::Silence});
    a.send("\x02VER\n");
    ASSERT_TRUE(WaitFor([&] { return sim.frames().size() == 2; }));
    b.send("\x02whoami\n");
    ASSERT_TRUE(WaitFor([&] { return form->QueueCount() == 1; }));
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->RS232Modem1.Port(), 1);
    EXPECT_TRUE(WaitFor([&] { return form->Memo1->toPlainText().contains("CLOSE: waiting for the request on the bus"); }));
    fake.advance(3001);
    form->Timer1Timer();
    EXPECT_EQ(a.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    EXPECT_EQ(b.replies(), QByteArray("\r\n<<TIMEOUT>>\x1a"));
    const QByteArray busy = "\r\n" + QByteArray(BusBusyText) + "\x1a";
    Client c(form->ServerPort());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), busy);
    EXPECT_EQ(form->RS232Modem1.Port(), 1);
    ASSERT_TRUE(WaitFor([&] {
        fake.advance(10);
        return form->RS232Modem1.Port() == 0;
    }));
    EXPECT_TRUE(form->isVisible());
    c.send("\x02VER\n");
    EXPECT_EQ(c.replies(), busy);
    EXPECT_TRUE(WaitFor([&] {
        fake.advance(10);
        return !form->isVisible();
    }));
    EXPECT_EQ(sim.frames().size(), 2u);   // nothing more went on the bus
    form.reset();
    setProgramClock(nullptr);
}
