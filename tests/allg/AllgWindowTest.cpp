// The general parameters window driven offscreen through the real main window and its server
// session against the station simulator's stations.

#include "AllgForm.h"
#include "IniFile.h"
#include "StationWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Each test writes the language index into the program's INI file before a window opens; 0 gives
// the German captions the tests expect.
class AllgWindowTest : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        IniFile(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI")
            .WriteString("PROGRAMM", "LANGUAGE", QString::number(language));
    }
    // From its menu item, once loaded.
    TAllgForm *OpenLoaded() { return StationWindowFixture::OpenLoaded<TAllgForm>(wkAllg); }
    // The attached station's value in the simulator; row picks a line of a parameter with several
    // rows, as MONBEG keeps the month in row 0 and the days in rows 1..12.
    QString Param(const char *keyword, size_t row = 0) { return server.model.attached().params.at(keyword).at(row); }
    void Send(TAllgForm *w)
    {
        w->BtnSendClick();
        ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    }

    int language = 0;
};

TEST_F(AllgWindowTest, AReadFillsEveryFieldFromTheStation)
{
    TAllgForm *w = OpenLoaded();
    // The identification comes first, then the three read blocks in field order; the last block
    // reads the variable flag and, with "MonBeg## **", every row of the month start.
    EXPECT_EQ(server.requests,
              QStringList({"whoami", "aa:dirn_,aa:sprache#,ver.,dirn_,dirn", "A1: Station#,Gruppe#,Sprache#,Datumformat#",
                           "A1: Intervall#,IQ#,TQ#,Teinh#,Tfix#,Kostfak1#,Kostfak2#",
                           "A1: Pegel#,Statcheck#,TagBeg,MonBeg@,!,MonBeg## **"}));
    EXPECT_FALSE(server.overlapped);
    // The simulator's day rows all hold 1 here, so the common day is "1".
    const AllgValues expected = {"KESSEL1", "HAUS2", "Englisch", "tt.mm.jj", "15 min", "99:Zeit", "100:Prog", "EUR",
                                 "2", "1.5", "0.8", "1", "0", "06:00:00", "1", "1", "4"};
    EXPECT_EQ(w->Values(), expected);
    EXPECT_EQ(w->ComboIQ->count(), 14);    // the R7222's twelve sources and two named ones
    EXPECT_EQ(w->ComboIQ->currentIndex(), 12);
    EXPECT_EQ(w->ComboTQ->currentIndex(), 12);
    EXPECT_TRUE(w->EditTdM->isEnabled());
    EXPECT_TRUE(w->EditMdJ->isEnabled());
    EXPECT_TRUE(w->TBtn15->isEnabled());
    EXPECT_TRUE(w->TBtn19->isEnabled());
    // The status line shows the model and the station's name.
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    EXPECT_EQ(w->windowTitle(), "Allgemeine Parameter");
    w->PageControl1->setCurrentWidget(w->Memo1);
    EXPECT_EQ(w->Memo1->toPlainText(), "Keine Änderungen.");
}

TEST_F(AllgWindowTest, RepliesOutOfTheOrdinaryShowTheirDefaults)
{
    // These are replies the lists do not hold: 901 s cannot be shown in minutes, "55:Extern" and
    // Pegel 9 match no entry, the language comes in lower case, the days disagree and Tfix holds a
    // message.
    SimStation &a1 = server.model.attached();
    a1.params["INTERVALL"] = {"901"};
    a1.params["IQ"] = {"7:Zeit"};
    a1.params["TQ"] = {"55:Extern"};
    a1.params["MONBEG"] = {"4", "1", "1", "15", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    a1.params["TFIX"] = {"<<RANGE ERROR>>"};
    a1.params["PEGEL"] = {"9"};
    a1.params["SPRACHE"] = {"english"};
    a1.params["DATUMFORMAT"] = {"mm-tt-jj"};
    TAllgForm *w = OpenLoaded();
    EXPECT_EQ(w->EditInter->text(), "901 s");
    // Source 7 is at index 6, while an unmatched reply leaves the index at -1 and stays as the
    // shown text.
    EXPECT_EQ(w->ComboIQ->currentIndex(), 6);
    EXPECT_EQ(w->ComboTQ->currentIndex(), -1);
    EXPECT_EQ(w->ComboTQ->currentText(), "55:Extern");
    EXPECT_EQ(w->ComboPegel->currentIndex(), -1);
    EXPECT_EQ(w->ComboSprache->currentText(), "Englisch");
    EXPECT_EQ(w->ComboDatForm->currentText(), "mm-tt-jj");
    EXPECT_EQ(w->EditMdJ->text(), "4");
    EXPECT_EQ(w->EditTdM->text(), "???");
    EXPECT_FALSE(w->EditTdM->isEnabled());    // the days differ: the station keeps them
    EXPECT_TRUE(w->EditMdJ->isEnabled());
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("<<RANGE ERROR>>"); }));
    EXPECT_EQ(w->ComboTarFix->currentIndex(), -1);   // a message is no value

    // Unchecked, the day and month fields rest; their changes are not counted.
    w->CheckVari->setChecked(false);
    EXPECT_FALSE(w->EditMdJ->isEnabled());
    w->EditMdJ->setValue(6);
    w->CheckVari->setChecked(true);
    w->CheckVari->setChecked(false);
    // The month changed while the start was fixed, and unchecking after checking leaves only the
    // flag changed, from 1 to 0. That gives one change and one write, and row 0 keeps 4.
    const int first = int(server.requests.size());
    EXPECT_EQ(w->CountChanges(), 1);
    Send(w);   // the flag changed: written, the month not
    EXPECT_EQ(Since(first), QStringList({"A1: MonBeg@=0", "A1: Pegel#,Statcheck#,TagBeg,MonBeg@,!,MonBeg## **"}));
    EXPECT_EQ(Param("MONBEG@"), "0");
    EXPECT_EQ(Param("MONBEG"), "4");
}

TEST_F(AllgWindowTest, AChangedFieldIsWrittenAndReadBack)
{
    TAllgForm *w = OpenLoaded();
    // With nothing changed, sending only reports that there is nothing to send.
    w->BtnSendClick();
    EXPECT_TRUE(WaitFor([this] { return answers.seen.contains("Keine Änderungen zum Senden!"); }));

    w->EditGruppe->setText("HAUS3");
    w->PageControl1->setCurrentWidget(w->Memo1);
    // Each command is previewed with the old value after a slash: new HAUS3, old HAUS2.
    EXPECT_EQ(w->Memo1->toPlainText(), "Folgende Befehle werden gesendet:\nGruppe=HAUS3/HAUS2");
    EXPECT_TRUE(w->Steps().StepList.isEmpty());   // a preview only
    int first = int(server.requests.size());
    Send(w);
    // Each written block is followed by a read of that same block.
    EXPECT_EQ(Since(first), QStringList({"A1: Gruppe=HAUS3", "A1: Station#,Gruppe#,Sprache#,Datumformat#"}));
    EXPECT_EQ(Param("GRUPPE"), "HAUS3");
    EXPECT_EQ(w->EditGruppe->text(), "HAUS3");
    EXPECT_EQ(w->EditStation->text(), "KESSEL1");   // the write's reply was followed by the read-back

    // The interval goes in seconds, the month of the year to row 0, the day to rows 1..12.
    w->EditInter->setText("10 min");
    w->EditMdJ->setValue(3);
    w->EditTdM->setValue(15);
    w->ComboTarFix->setCurrentIndex(0);
    first = int(server.requests.size());
    Send(w);
    // Writes go block by block, each followed by its read-back. Block 3 sends the interval as 10 *
    // 60 = 600 and Tfix index 0 as "0", then block 4 sends the day before the month; block 2 is
    // unchanged and is not touched.
    EXPECT_EQ(Since(first), QStringList({"A1: Intervall=600", "A1: Tfix=0",
                                         "A1: Intervall#,IQ#,TQ#,Teinh#,Tfix#,Kostfak1#,Kostfak2#",
                                         "A1: MonBeg 1..12=15", "A1: MonBeg 0=3",
                                         "A1: Pegel#,Statcheck#,TagBeg,MonBeg@,!,MonBeg## **"}));
    EXPECT_EQ(Param("INTERVALL"), "600");
    EXPECT_EQ(Param("MONBEG", 0), "3");
    EXPECT_EQ(Param("MONBEG", 12), "15");
    EXPECT_EQ(w->EditInter->text(), "10 min");
    EXPECT_EQ(w->EditTdM->text(), "15");
    // After the read-backs the snapshot equals the shown values, so nothing counts as changed.
    EXPECT_EQ(w->Snapshot(), w->Values());
    EXPECT_FALSE(server.overlapped);
}

TEST_F(AllgWindowTest, SendToWritesEveryFieldAndThePopupHoldsItsItems)
{
    TAllgForm *w = OpenLoaded();
    QStringList items;
    for (const QAction *action : w->PopupMenu1->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"&Kopieren", "&Drucken", "Senden an"}));

    w->EditStation->setText("KESSEL9");
    const int first = int(server.requests.size());
    w->PopupMenu1Popup();
    // The last entry of the send-to submenu is the station shown; sending to it first shows a
    // message naming that station.
    w->SendenAn1->actions().last()->trigger();   // A1, the station shown
    EXPECT_TRUE(answers.seen.takeFirst().startsWith("Alle Werte von A1;ZENTRALE"));
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
    const QStringList sent = Since(first);
    // All 17 fields are written whether changed or not, and each block is followed by its read, so
    // block 2's four writes precede its read-back.
    EXPECT_EQ(sent.size(), 17 + 3);   // every field and the three read-backs
    EXPECT_EQ(sent.mid(0, 5), QStringList({"A1: Station=KESSEL9", "A1: Gruppe=HAUS2", "A1: Sprache=Englisch",
                                           "A1: Datumformat=tt.mm.jj", "A1: Station#,Gruppe#,Sprache#,Datumformat#"}));
    EXPECT_TRUE(sent.contains("A1: Intervall=900"));
    EXPECT_TRUE(sent.contains("A1: MonBeg 1..12=1"));
    EXPECT_EQ(Param("STATION"), "KESSEL9");
    EXPECT_EQ(w->CountChanges(), 0);
}

TEST_F(AllgWindowTest, ARefusalEmptiesEveryField)
{
    // The station refuses TQ, so the block-3 read fails. Block 4 is never asked, and every field
    // empties: the day start down to its separators "::" and the flag to 0.
    server.model.attached().locked.insert("TQ");
    TAllgForm *w = OpenLoaded();
    EXPECT_EQ(server.requests.last(), "A1: Intervall#,IQ#,TQ#,Teinh#,Tfix#,Kostfak1#,Kostfak2#");
    EXPECT_EQ(w->Values(), AllgValues({"", "", "", "", "", "", "", "", "", "", "", "", "", "::", "0", "", ""}));
    EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_TRUE(w->TBtn17->isEnabled());
}

TEST_F(AllgWindowTest, HelpModeAsksForTheKeyOfTheClickedField)
{
    TAllgForm *w = OpenLoaded();
    w->show();
    const int first = int(server.requests.size());
    // In help mode a click on a field asks the server for its key. The month field asks for
    // "MonBeg@" and the day-start mask sends nothing, so four clicks make three requests.
    for (QWidget *control : std::initializer_list<QWidget *>{w->EditGruppe, w->EditMdJ, w->MaskTagBeg, w->ComboIQ}) {
        SetScreenCursor(Qt::WhatsThisCursor);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &press);
    }
    SetScreenCursor(Qt::ArrowCursor);
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() >= first + 3; }));
    // The short wait after the third request lets a fourth one show if it were sent.
    ProcessEventsFor(50);
    EXPECT_EQ(Since(first), QStringList({"? Gruppe", "? MonBeg@", "? IQ"}));   // the day start has no topic
}

TEST_F(AllgWindowTest, ClipboardAndPrintHoldEveryValue)
{
    TAllgForm *w = OpenLoaded();
    // The clipboard takes the shown values, so the unsent month 7 is in the last line.
    w->EditMdJ->setValue(7);
    w->Kopieren1->trigger();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), "Station\tKESSEL1");
    EXPECT_EQ(lines.at(13), "TagBeg\t06:00:00");
    EXPECT_EQ(lines.at(15), "MonBeg 1..12\t1");
    EXPECT_EQ(lines.at(16), "MonBeg 0\t7");       // the month of the year

    const QString pdf = dir.filePath("allg.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    w->PrintTo(printer);
    EXPECT_TRUE(printer.docName().startsWith("Allgemeine Parameter - R7222  - A1;ZENTRALE"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_EQ(data.count("/Type /Page\n"), 1);
    QStringList printed = AllgPrintLines(printer.docName(), w->Values());
    // The print lines are compared without their empty ones.
    printed.removeAll(QString());
    // The head wraps at the margin: its date goes on a line of its own.
    const QStringList pdfLines = PdfTextLines(data);
    ASSERT_GE(pdfLines.size(), 2);
    EXPECT_EQ(pdfLines.at(0) + " " + pdfLines.at(1), printed.at(0));
    EXPECT_EQ(pdfLines.mid(2), printed.mid(1));
    EXPECT_EQ(printed.at(1), "          Station        KESSEL1");
    EXPECT_EQ(printed.last(), "          MonBeg 0       7");
}

// The server gives up on a silent station: one message, the timeout in the window's language; the
// load waits, and what needs the station's values stays disabled; no access notice covers it.
TEST_F(AllgWindowTest, AStationTheServerGivesUpOnShowsOneTimeoutInItsLanguage)
{
    // Language 1 gives the English timeout text expected below.
    IniFile(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI")
        .WriteString("PROGRAMM", "LANGUAGE", "1");
    // Every request is answered with the server's timeout reply.
    server.answer = [](const QString &) { return QStringList{"<<TIMEOUT>>"}; };
    TAllgForm *w = Open<TAllgForm>(wkAllg);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([w] { return w->Steps().TimedOut; }));
    ASSERT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }));
    ProcessEventsFor(100);
    // The read stops at the first timeout, and nothing after "whoami" is asked.
    EXPECT_EQ(server.requests, QStringList({"whoami"}));
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join('|').toStdString();
    EXPECT_TRUE(answers.seen.constFirst().endsWith(": no reply from the station (timeout)"))
        << answers.seen.constFirst().toStdString();
    EXPECT_EQ(w->Meld->text(), answers.seen.constFirst());
    EXPECT_EQ(w->Steps().StepList.Count(), 2);   // "whoami" and the identification wait
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_FALSE(w->TBtn15->isEnabled());
    EXPECT_FALSE(w->TBtn17->isEnabled());
    EXPECT_FALSE(w->TBtn19->isEnabled());
    EXPECT_TRUE(w->Gauge1->isHidden());
}

TEST_F(AllgWindowTest, AfterATimeoutALoadedFileCountsAsTheStationsValues)
{
    server.silent["Pegel#"] = 1;   // given up by the session, not sent again
    TAllgForm *w = Open<TAllgForm>(wkAllg);
    // Blocks 2 and 3 arrive before block 4 is given up, so the station's name is filled and one
    // step remains.
    ASSERT_TRUE(AfterTimeouts([w] { return w->Steps().TimedOut; }));
    EXPECT_EQ(w->EditStation->text(), "KESSEL1");
    EXPECT_EQ(w->Steps().StepList.Count(), 1);
    QFile file(dir.filePath("alt.alg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ALLGEMEIN - R7222\r\nStation\tALT\r\nPegel\t3\r\nMonBeg@\t1\r\nMonBeg 0\t12\r\n\r\n\r\n\r\n\r\n\r\n"
               "\r\n\r\n\r\n");
    file.close();
    w->LoadSettingsFile(file.fileName());
    EXPECT_EQ(w->EditStation->text(), "ALT");
    EXPECT_EQ(w->ComboPegel->currentText(), "3");
    EXPECT_EQ(w->EditMdJ->text(), "12");
    EXPECT_TRUE(w->EditMdJ->isEnabled());
    // After the timeout the loaded values count as the station's, so nothing counts as changed;
    // the flag 1 keeps the month enabled.
    EXPECT_EQ(w->CountChanges(), 0);
}

// The file round trip in each interface language.
class AllgFileTest : public AllgWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // The language is set before the base SetUp writes it, so each instance runs the window in
        // another interface language.
        language = GetParam();
        AllgWindowTest::SetUp();
    }
};

TEST_P(AllgFileTest, EveryFieldComesBackFromTheFile)
{
    TAllgForm *w = OpenLoaded();
    w->EditGruppe->setText("Nord");
    w->ComboTarFix->setCurrentIndex(3);
    w->ComboDatForm->setCurrentIndex(1);
    w->EditTdM->setValue(20);
    w->EditMdJ->setValue(7);
    const AllgValues saved = w->Values();
    const QString file = dir.filePath("allg.alg");
    answers.fileName = file;
    w->BtnSaveClick();
    ASSERT_TRUE(QFile::exists(file));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    // Eighteen CRLF-ended lines split on '\n' give 19 parts; the last is empty and each of the
    // others keeps its '\r'.
    EXPECT_EQ(lines.size(), 19);   // 18 lines and the end
    EXPECT_TRUE(lines.first().toUpper().contains("ALLGEMEIN"));
    EXPECT_TRUE(lines.first().contains("R7222"));
    EXPECT_EQ(lines.at(17), "MonBeg 0\t7\r");

    // Seven edits follow the save, the flag among them.
    w->EditGruppe->setText("Sued");
    w->ComboTarFix->setCurrentIndex(0);
    w->ComboDatForm->setCurrentIndex(2);
    w->ComboIQ->setCurrentIndex(1);
    w->EditTdM->setValue(2);
    w->EditMdJ->setValue(1);
    w->CheckVari->setChecked(false);
    discard = true;
    w->BtnLoadClick();
    // The load restores every saved value, and with the flag the day field is enabled again. The
    // count still compares against the station's snapshot and gives 5.
    EXPECT_EQ(w->Values(), saved);
    EXPECT_EQ(w->CountChanges(), 5);
    EXPECT_TRUE(w->EditTdM->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, AllgFileTest, ::testing::Values(0, 1, 2, 3));

TEST_F(AllgWindowTest, FilesOfAnotherKindChangeNothingAndAnotherModelIsRead)
{
    TAllgForm *w = OpenLoaded();
    const AllgValues before = w->Values();
    // A file that is too short and one whose title lacks the prefix are both refused with the
    // format message, and both leave the values as they were.
    const struct { const char *name, *text, *message; } cases[] = {
        {"short", "ALLGEMEIN\r\nStation\tX\r\n", "Die Datei hat nicht das erwartete Format!"},
        {"title", "Kanalparameter - R7222\r\nStation\tX\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
         "Die Datei hat nicht das erwartete Format!"},
    };
    for (const auto &c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        w->LoadSettingsFile(file.fileName());
        EXPECT_TRUE(WaitFor([&] { return answers.seen.contains(c.message); })) << c.name;
        EXPECT_EQ(w->Values(), before) << c.name;
    }

    // A file of another model is read all the same.
    QFile file(dir.filePath("model"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The title names another model, and the file is read anyway.
    file.write("ALLGEMEIN - R7221\r\nStation\tX\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    file.close();
    w->LoadSettingsFile(file.fileName());
    EXPECT_EQ(w->EditStation->text(), "X");
}

} // namespace
