// The command transfer window driven offscreen through the real main window and its server
// session against stand-in LAN servers on the station simulator; scripts from the window and
// from the command line.

#include "ClientTexts.h"
#include "Clock.h"
#include "IniFile.h"
#include "MdiFrame.h"
#include "ModalAnswers.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "SimLanServer.h"
#include "StationIdent.h"
#include "TestSupport.h"
#include "TransForm.h"
#include "TransScript.h"
#include "WindowCatalog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gathers column 2 of every row below row 0, which holds the captions ("Zeile|Befehl|Status"), so
// the list has one entry per table line; a seven-line table in an eight-row grid gives seven
// cells.
QStringList StatusCells(const TParaGrid *grid)
{
    QStringList cells;
    for (int row = 1; row < grid->RowCount(); ++row)
        cells << grid->GetCell(2, row);
    return cells;
}

QStringList ReadLines(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file yields the single entry "<missing>", so a comparison fails and shows that
    // entry rather than passing against an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing>"};
    // The bytes are read as Latin-1 and split on CRLF, with empty pieces dropped, so a trailing
    // CRLF adds no empty last line.
    return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// A folder as a script names it: a '/' would start a comment.
QString Backslashes(QString path)
{
    return path.replace('/', '\\');
}

// Each test builds its own fake clock, temporary folder, two simulated LAN servers, modal answers
// and main form; `form` is declared last, so it is destroyed before everything it was built
// against.
class TransWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock is installed before any form exists, so every time the program reads
        // comes from it.
        setProgramClock(&fake);
        WriteClientSettings(dir.path(), server.port());
        IniFile ini(IniName());
        // HOSTS entries map a name to "address;port". A script's HOST line picks one by name, as
        // "HOST Zweiter" does below, while a name missing here, such as "Nirgends", is reported as
        // unknown.
        ini.WriteString("HOSTS", "Erster", QString("127.0.0.1;%1").arg(server.port()));
        ini.WriteString("HOSTS", "Zweiter", QString("127.0.0.1;%1").arg(second.port()));
        // Answers every command, as the stations do: "leer" with nothing at all.
        for (SimLanServer *s : {&server, &second})
            s->model.addCommand("leer", [](StationModel &, SimStation &, const QString &) { return QStringList(); });
    }
    void TearDown() override
    {
        // The form is destroyed first, while the fake clock and the test data folder it was built
        // with are still installed; only then are those two reset.
        form.reset();
        ProgramFolder::setDataFolderForTests(QString());
        setProgramClock(nullptr);
    }

    // The settings file that SetUp writes its HOSTS section into: the settings folder, then the
    // executable's name with ".INI".
    static QString IniName() { return ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI"; }
    QString WriteFile(const QString &name, const QStringList &lines)
    {
        // Names may hold subfolders, such as "Tab/a.tab", and these are created first. Scripts are
        // written through this helper as well as tables, and a failed write fails the test with
        // the writer's error text.
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        EXPECT_TRUE(WriteCommandTable(path, lines, &error)) << error.toStdString();
        return path;
    }
    void Start(const QStringList &arguments = {})
    {
        // Each call builds a new main form from the full window catalog, and the transfer scripts
        // are connected to it before any event runs.
        form = std::make_unique<TMainForm>(arguments, WindowCatalog());
        ConnectTransferScripts(*form);
        // With command-line arguments Start returns at once, and the caller then waits for the
        // script's own outcome, a closing program or a stopped script. ASSERT_TRUE only leaves
        // this helper; the test goes on with the failure recorded.
        if (arguments.isEmpty()) {
            ASSERT_TRUE(WaitFor([this] { return form->Connected; }));
        }
    }
    TTransForm *Window() const
    {
        // The first MDI subwindow that is a TTransForm. The result is nullptr when there is none,
        // which is also how a closed window is detected.
        for (QMdiSubWindow *window : form->MdiArea()->subWindowList())
            if (auto *transfer = qobject_cast<TTransForm *>(window))
                return transfer;
        return nullptr;
    }
    static bool Ready(const TTransForm *w)
    {
        // A window counts as ready when it is out of tmIdentify mode, has no queued steps and has
        // its gauge hidden. All three must hold, because the gauge alone is hidden before
        // identification begins.
        return w->TransferMode() != TTransForm::tmIdentify && w->Steps().StepList.isEmpty() && w->Gauge1->isHidden();
    }
    // A window opened from the menu with the table or script the open dialog chooses.
    TTransForm *Open(const QString &file)
    {
        Start();
        // The open dialog is modal, so its answer must be set before the menu item fires; the
        // chosen file may be a table or a script.
        answers.fileName = file;
        form->Menu().NewWindow.at(wkTrans)->trigger();
        TTransForm *w = Window();
        EXPECT_NE(w, nullptr);
        return w;
    }
    TTransForm *OpenReady(const QString &table)
    {
        // Up to 20 s are allowed for identification. On a timeout the window is still returned,
        // and the caller's ASSERT_NE only stops on a missing window.
        TTransForm *w = Open(table);
        if (w != nullptr) {
            EXPECT_TRUE(WaitFor([w] { return Ready(w); }, 20000));
        }
        return w;
    }
    // A hidden gauge marks the end of a run, whether it finished, was refused or was cut short.
    static bool RunDone(const TTransForm *w) { return w->Gauge1->isHidden(); }

    // Every time the program reads comes from this clock once SetUp has installed it.
    FakeClock fake;
    QTemporaryDir dir;
    // The first host: the client settings point the program at it, and "Erster" names it.
    SimLanServer server;
    // The second host, reached only through a script's "HOST Zweiter".
    SimLanServer second;
    // The answers record each modal dialog's caption in `seen` and give the open dialog the file
    // in `fileName`.
    ModalAnswers answers;
    std::unique_ptr<TMainForm> form;
};

TEST_F(TransWindowTest, ATableWithXxAndYyGoesToTheWindowsStationAndTheTarget)
{
    // Seven lines: a comment, an XX line, a YY line, an explicit "B:" line, a plain command, an
    // empty line and an unknown command.
    const QString table = WriteFile("t.tab", {"# Versionen", "XX:ver.", "YY:ver.", "B: dirn_", "Kanal 2=Pumpe", "",
                                              "q5!"});
    TTransForm *w = OpenReady(table);
    ASSERT_NE(w, nullptr);
    // Opening the window sends exactly two requests before any row is sent.
    EXPECT_EQ(server.requests, QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn"}));
    EXPECT_EQ(w->windowTitle(), "Befehlstransfer T.TAB");
    // One caption row plus the seven table lines gives eight rows.
    EXPECT_EQ(w->TransGrid->RowCount(), 8);
    EXPECT_EQ(w->TransGrid->GetCell(0, 2), "2/7");
    EXPECT_EQ(w->TransGrid->RowAsLine(0, '|'), "Zeile|Befehl|Status");   // captions of the language
    EXPECT_EQ(w->WindowStation(), 2);
    // The target list has three entries, and index 1 is station B.
    ASSERT_EQ(w->ComboBox2->count(), 3);
    EXPECT_TRUE(w->TBtn2->isEnabled());
    EXPECT_TRUE(w->TBtn15->isEnabled());

    w->ComboBox2->setCurrentIndex(1);   // B
    const qsizetype before = server.requests.size();
    // TBtn2 runs from the current row to the end, so row 1 sends the whole table.
    w->TransGrid->SetCurrentCell(1, 1);
    w->TBtn2->trigger();
    ASSERT_TRUE(WaitFor([w] { return RunDone(w) && w->TransGrid->GetCell(2, 7).startsWith("<<"); }, 20000));
    // Comment and empty lines send nothing. "XX:" becomes the window's station "A1:" and "YY:"
    // becomes the target "B:". The explicit "B:" is kept, and plain commands get "A1: " put in
    // front.
    EXPECT_EQ(server.requests.mid(before),
              QStringList({"A1: ver.", "B: ver.", "B: dirn_", "A1: Kanal 2=Pumpe", "A1: q5!"}));
    // The comment and empty rows keep a blank status. The unknown command's reply is shown between
    // "<<" and ">>", which is also what the wait above looks for in row 7.
    EXPECT_EQ(StatusCells(w->TransGrid), QStringList({"", "OK", "OK", "OK", "OK", "", "<<UNKNOWN COMMAND Q5>>"}));
    // "Kanal 2" lands at index 1, so the channel number counts from 1 and the parameter list from
    // 0.
    EXPECT_EQ(server.model.find(2)->params.at("KANAL").at(1), "Pumpe");
    // Each command's reply lines are appended in order, and the unknown command's reply is not
    // among them.
    EXPECT_EQ(w->Memo1->toPlainText(), "R7222 V3.12;ZENTRALE\nR7221 V2.40;HALLE2\nB;HALLE2;R7221 ;V2.40\nOK");
    // No request was sent before the previous one had its answer.
    EXPECT_FALSE(server.overlapped);
}

TEST_F(TransWindowTest, YyWithoutATargetIsRefusedAndACommentOnlyRemainderSendsNothing)
{
    // The only command starts with "YY:", and no target has been chosen yet.
    TTransForm *w = OpenReady(WriteFile("t.tab", {"YY:ver.", "# nur Kommentar", "   "}));
    ASSERT_NE(w, nullptr);
    const qsizetype before = server.requests.size();
    w->TransGrid->SetCurrentCell(1, 1);
    w->TBtn15->trigger();
    // The first recorded dialog is the open dialog, so the second is the refusal.
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 2; }));   // after the open dialog
    EXPECT_EQ(answers.seen.last(), CaptionText(SharedTextId::NoTargetStation));

    // With the window's own station as target "YY:" is refused as well.
    w->ComboBox2->setCurrentIndex(w->ComboBox1->currentIndex());
    w->TBtn2->trigger();
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 3; }));

    // Rows 2 and 3 are a comment and a blank line, so running from row 2 must send nothing and
    // leave every status blank.
    w->TransGrid->SetCurrentCell(1, 2);
    w->TBtn2->trigger();
    ProcessEventsFor(50);
    EXPECT_EQ(server.requests.size(), before);
    EXPECT_TRUE(RunDone(w));
    EXPECT_EQ(StatusCells(w->TransGrid), QStringList({"", "", ""}));
}

TEST_F(TransWindowTest, AnEmptyReplyIsOkAndADenialBlanksTheGrid)
{
    // "leer" is answered with no lines at all by the handler added in SetUp.
    TTransForm *w = OpenReady(WriteFile("t.tab", {"leer", "ver.", "<<"}));
    ASSERT_NE(w, nullptr);
    w->TransGrid->SetCurrentCell(1, 1);
    w->TBtn15->trigger();
    ASSERT_TRUE(WaitFor([w] { return w->TransGrid->GetCell(2, 1) == "OK"; }));
    EXPECT_EQ(w->Memo1->toPlainText(), "OK");
    EXPECT_EQ(w->TransGrid->Row(), 2);   // a step moves on by one row

    // Locking VER on the attached station makes the next "ver." row a denied command.
    server.model.attached().locked.insert("VER");
    w->TBtn15->trigger();
    // A denial empties the grid's command and status cells and does not keep a partial result.
    ASSERT_TRUE(WaitFor([w] { return w->TransGrid->GetCell(1, 1).isEmpty(); }));
    EXPECT_EQ(w->TransGrid->GetCell(1, 2), "");
    EXPECT_EQ(w->TransGrid->GetCell(2, 1), "");
    EXPECT_EQ(w->TransGrid->GetCell(2, 3), "");
    EXPECT_EQ(w->Memo1->toPlainText(), "OK");   // the denial is not logged
    EXPECT_TRUE(w->Meld->text().contains(CaptionText(SharedTextId::AccessWrite)));
    EXPECT_EQ(w->TransferMode(), TTransForm::tmReady);
}

TEST_F(TransWindowTest, RowsDeletedWhileARowIsOutEndTheRun)
{
    TTransForm *w = OpenReady(WriteFile("t.tab", {"ver.", "ver.", "ver."}));
    ASSERT_NE(w, nullptr);
    // The delay keeps row 3's request unanswered while the grid shrinks.
    server.delayMs = 50;
    w->TransGrid->SetCurrentCell(1, 3);
    w->TBtn15->trigger();
    w->TransGrid->SetRowCount(2);
    ASSERT_TRUE(WaitFor([w] { return w->Memo1->toPlainText() == "R7222 V3.12;ZENTRALE"; }));
    EXPECT_TRUE(RunDone(w));
    // The remaining line was never sent, so its status stays blank.
    EXPECT_EQ(StatusCells(w->TransGrid), QStringList({""}));
}

TEST_F(TransWindowTest, ACancelledOpenDialogClosesTheNewWindow)
{
    Start();
    const qsizetype before = server.requests.size();
    // With no file name preset, the open dialog returns without a choice.
    form->Menu().NewWindow.at(wkTrans)->trigger();
    EXPECT_EQ(answers.seen, QStringList({"QFileDialog"}));
    // The window closes later through the event loop, not inside the trigger, hence the wait.
    EXPECT_TRUE(WaitFor([this] { return Window() == nullptr; }));
    ProcessEventsFor(50);
    EXPECT_EQ(server.requests.size(), before);

    // The cancel leaves nothing behind: the next window whose dialog chooses a table stays.
    answers.fileName = WriteFile("t.tab", {"Kanal 1=Süd"});
    form->Menu().NewWindow.at(wkTrans)->trigger();
    EXPECT_NE(Window(), nullptr);
}

TEST_F(TransWindowTest, SavingATableAndLoadingItAgainGivesTheSameRows)
{
    TTransForm *w = OpenReady(WriteFile("t.tab", {"# Prüfung äöüß", "Kanal 1=Süd"}));
    ASSERT_NE(w, nullptr);
    // Row 2 is changed to a line with a non-ASCII character, so the save and the reload must keep
    // such characters.
    w->TransGrid->SetCell(1, 2, "Kanal 1=Öl");
    w->SaveTable(dir.filePath("u.tab"));
    QString error;
    EXPECT_EQ(ReadCommandTable(dir.filePath("u.tab"), &error).value_or(QStringList()),
              QStringList({"# Prüfung äöüß", "Kanal 1=Öl"}));
    ASSERT_TRUE(w->LoadTable(dir.filePath("u.tab")));
    EXPECT_EQ(w->TransGrid->GetCell(1, 2), "Kanal 1=Öl");
    EXPECT_EQ(w->TransGrid->GetCell(0, 2), "2/10");
}

TEST_F(TransWindowTest, ATableLongerThanTheGridIsCutThereWithAMessage)
{
    TTransForm *w = OpenReady(WriteFile("t.tab", {"# one"}));
    ASSERT_NE(w, nullptr);
    QStringList rows;
    // The table has MaxGrownRows + 10 lines, but the grid holds MaxGrownRows rows including the
    // caption, so only MaxGrownRows - 1 lines fit.
    for (int i = 0; i < ParaTable::MaxGrownRows + 10; ++i)
        rows << QStringLiteral("# row %1").arg(i);
    const int before = int(answers.seen.size());
    ASSERT_TRUE(w->LoadTable(WriteFile("big.tab", rows)));
    EXPECT_EQ(w->TransGrid->RowCount(), ParaTable::MaxGrownRows);
    // The last row taken is table line MaxGrownRows - 2, counting from 0, in the last grid row.
    EXPECT_EQ(w->TransGrid->GetCell(1, ParaTable::MaxGrownRows - 1), QStringLiteral("# row %1").arg(ParaTable::MaxGrownRows - 2));
    ASSERT_TRUE(WaitFor([&] { return answers.seen.size() > before; }));
    // Lines not taken: (MaxGrownRows + 10) - (MaxGrownRows - 1) = 11, reported together with the
    // file's total line count.
    EXPECT_EQ(answers.seen.last(), FormatText(CaptionText(SharedTextId::LinesNotTaken),
                                              {"11", QString::number(ParaTable::MaxGrownRows + 10)}));
}

TEST_F(TransWindowTest, ACommandLineScriptRunsTablesOnTwoHostsAndClosesTheProgram)
{
    WriteFile("Tab/a.tab", {"# Stationen", "XX:ver.", "Kanal 1=Netz2", "# nur Kommentare", ""});
    // The script shows a "/" comment line, a LOAD whose case differs from the file "Tab/a.tab", a
    // blank line, a HOST line with a trailing comment, the short lowercase "st", and a PATH that
    // ends in a backslash. Each "$" in a SAVE name stands for digits, as the file-name patterns
    // below check.
    const QString script = WriteFile("nacht.txt", {"/ naechtliches Auslesen", "LOAD Tab\\A.TAB", "STATION A1",
                                                   "SAVE LOG$.TXT", "", "HOST Zweiter  / der zweite Server",
                                                   "st B", "PATH " + Backslashes(dir.filePath("out")) + "\\", "SAVE R$_$_$.LOG"});
    // The PATH folder is created in advance, because the script only names it.
    QDir().mkpath(dir.filePath("out"));
    Start({script});
    // A script from the command line closes the program once it has finished.
    ASSERT_TRUE(WaitFor([this] { return form->Closing; }, 30000));
    // A successful automatic run shows no dialog at all.
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('|').toStdString();
    EXPECT_TRUE(server.requests.contains("A1: ver."));
    EXPECT_TRUE(server.requests.contains("A1: Kanal 1=Netz2"));
    // After the HOST line, station B is reached only through the second server.
    EXPECT_FALSE(server.requests.contains("B: ver."));
    EXPECT_TRUE(second.requests.contains("B: ver."));
    EXPECT_TRUE(second.requests.contains("B: Kanal 1=Netz2"));
    // "Kanal 1" is stored at index 0 on both servers' stations.
    EXPECT_EQ(server.model.find(2)->params.at("KANAL").at(0), "Netz2");
    EXPECT_EQ(second.model.find(11)->params.at("KANAL").at(0), "Netz2");

    // The logs of an automatic run keep no "OK" lines.
    const QStringList logs = QDir(dir.path()).entryList({"LOG*.TXT"});
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression("^LOG\\d{6}\\.TXT$").match(logs.first()).hasMatch());
    // The "OK" reply of the Kanal line is absent, so only the version reply remains.
    EXPECT_EQ(ReadLines(dir.filePath(logs.first())), QStringList({"R7222 V3.12;ZENTRALE"}));
    const QStringList second_logs = QDir(dir.filePath("out")).entryList({"R*.LOG"});
    ASSERT_EQ(second_logs.size(), 1);
    EXPECT_TRUE(QRegularExpression("^R\\d{6}_\\d{4}_\\d{2}\\.LOG$").match(second_logs.first()).hasMatch());
    EXPECT_EQ(ReadLines(dir.filePath("out/" + second_logs.first())), QStringList({"R7221 V2.40;HALLE2"}));
}

TEST_F(TransWindowTest, AnUnknownHostEndsTheScriptWithAMessage)
{
    WriteFile("a.tab", {"XX:ver."});
    // The HOST line comes first, so LOAD and STATION are never reached.
    const QString script = WriteFile("s.txt", {"HOST Nirgends", "LOAD a.tab", "STATION A1"});
    Start({script});
    ASSERT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }, 20000));
    EXPECT_EQ(answers.seen.last(), FormatText(CaptionText(TransTextId::UnknownHost), {"Nirgends"}));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->Script(), TTransForm::ScriptState::Stopped);
    ProcessEventsFor(100);
    // Unlike a finished command-line run, a stopped script leaves the program open.
    EXPECT_FALSE(form->Closing);
    EXPECT_FALSE(server.requests.contains("A1: ver."));
}

TEST_F(TransWindowTest, NoAccessOnOneStationStopsTheScript)
{
    WriteFile("a.tab", {"XX:ver."});
    // Station 11 refuses "ver.", which its own identification request contains.
    server.model.find(11)->locked.insert("VER");
    const QString script = WriteFile("s.txt", {"LOAD a.tab", "STATION B", "STATION A1", "SAVE x.log"});
    Start({script});
    ASSERT_TRUE(WaitFor([this] { return Window() != nullptr && Window()->Script() == TTransForm::ScriptState::Stopped; },
                        20000));
    ProcessEventsFor(100);
    // B refuses already its identification: nothing of the table goes out.
    EXPECT_TRUE(server.requests.contains("aa:dirn_,B: ver.,B: dirn_,dirn")) << server.requests.join('|').toStdString();
    EXPECT_FALSE(server.requests.contains("B: ver."));
    EXPECT_FALSE(server.requests.contains("A1: ver."));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.log")));
    EXPECT_FALSE(form->Closing);
    // The row of the loaded table is blanked, as a denial does for a window's own run.
    EXPECT_EQ(Window()->TransGrid->GetCell(1, 1), "");
}

// A script's STATION step identifies that station as opening a window on it does: afterwards the
// window shows the station and lets the operator step and send the table again.
TEST_F(TransWindowTest, AScriptsStationIsIdentifiedBeforeItsRowsGo)
{
    WriteFile("a.tab", {"XX:ver."});
    const QString script = WriteFile("s.txt", {"LOAD a.tab", "STATION A1"});
    // This script is opened through the menu's open dialog, not from the command line.
    TTransForm *w = Open(script);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->Script() == TTransForm::ScriptState::Finished; }, 20000));
    // The table's row goes out only after the station's identification.
    EXPECT_EQ(server.requests, QStringList({"whoami", "aa:dirn_,A1: ver.,A1: dirn_,dirn", "A1: ver."}));
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    EXPECT_EQ(TextToStation(w->ComboBox1->currentText()), 2);
    EXPECT_TRUE(w->TBtn15->isEnabled());
    EXPECT_TRUE(w->TBtn2->isEnabled());
    EXPECT_EQ(StatusCells(w->TransGrid), QStringList({"OK"}));
}

TEST_F(TransWindowTest, AManualScriptIsCheckedFirstAndStopsAfterItsHostLine)
{
    const QString bad = WriteFile("bad.txt", {"LOAD a.tab", "COPY a.tab b.tab"});
    TTransForm *w = Open(bad);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 2; }));
    EXPECT_EQ(answers.seen.last(), "Unknown command in line 2");
    EXPECT_EQ(w->Script(), TTransForm::ScriptState::Stopped);

    const QString missing = WriteFile("missing.txt", {"LOAD nicht.tab"});
    w->StartScript(missing, false);
    ASSERT_TRUE(WaitFor([this] { return answers.seen.size() == 3; }));
    // A missing table is reported with its full path inside the folder of the script.
    EXPECT_EQ(answers.seen.last(), "File >" + dir.filePath("nicht.tab") + "< not found");

    WriteFile("a.tab", {"XX:ver."});
    const QString host = WriteFile("host.txt", {"HOST Zweiter", "LOAD a.tab", "STATION A1"});
    w->StartScript(host, false);
    // A HOST line in a script started from the window still connects to the second server, and
    // then the script stops.
    ASSERT_TRUE(WaitFor([this] { return second.connections == 1 && form->Connected; }, 20000));
    ProcessEventsFor(200);
    EXPECT_EQ(w->Script(), TTransForm::ScriptState::Stopped);
    // Nothing of the table reaches the second server after the stop.
    EXPECT_TRUE(second.requests.isEmpty());
    EXPECT_FALSE(form->Closing);
}

TEST_F(TransWindowTest, AScriptThatEndsWithPathFinishesWithoutClosingWhenManual)
{
    const QString script = WriteFile("p.txt", {"PATH \\tmp\\"});
    TTransForm *w = Open(script);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->Script() == TTransForm::ScriptState::Finished; }));
    // The window title reports the finished script, while the program stays open because the
    // script was started from the window.
    EXPECT_TRUE(w->windowTitle().endsWith(" Script bearbeitet !!"));
    ProcessEventsFor(50);
    EXPECT_FALSE(form->Closing);
}

TEST_F(TransWindowTest, AScriptIsAnsiTextAndFindsItsTableByThatName)
{
    WriteFile("ZÄHLER.TAB", {"XX:ver."});
    const QString script = dir.filePath("umlaut.txt");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name is written as single-byte ANSI, not UTF-8.
    file.write("LOAD Z\xC4HLER.TAB\r\n");     // Windows-1252
    file.close();
    TTransForm *w = Open(script);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->Script() == TTransForm::ScriptState::Finished; }));
    // The script's line appears in the list decoded from that ANSI byte, and the table is found
    // under the decoded name.
    EXPECT_EQ(w->ListBox1->item(0)->text(), QString::fromUtf8("LOAD ZÄHLER.TAB"));
    EXPECT_EQ(w->TransGrid->GetCell(1, 1), "XX:ver.");
}

} // namespace
