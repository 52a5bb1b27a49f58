// A small window on the station window pattern, driven offscreen through the real main window
// and its server session against the station simulator's stations.

#include "AbfrKonfi.h"
#include "AllgHilfe.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "IniFile.h"
#include "MdiFrame.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "StationForm.h"
#include "StationModel.h"
#include "TestStationForm.h"
#include "TestViewForm.h"
#include "ModalAnswers.h"
#include "SimLanServer.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

class StationWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProgramClock(&fake);
        SimStation &b = *server.model.find(11);
        b.rights = 5;
        b.params["EEINH"] = {"kWh", "kWh"};
        // Version lines that carry the station's name, as the stations give them.
        server.model.addCommand("ver", [](StationModel &, SimStation &s, const QString &) {
            return QStringList{QString("%1 V%2;%3").arg(s.model, s.version, s.name)};
        });
        // The unsent-changes query: its text is noted, the answer is konfi's.
        answers.answerDialog = [this](QDialog *dialog) {
            auto *konfiDialog = qobject_cast<TAbfrDlgKonfi *>(dialog);
            ASSERT_NE(konfiDialog, nullptr);
            answers.seen.last() = konfiDialog->Label1->text();
            (konfi == TAbfrDlgKonfi::Discard ? konfiDialog->TBtn19 : konfiDialog->TBtn21)->trigger();
        };
        WriteClientSettings(dir.path(), server.port());
    }
    void TearDown() override
    {
        form.reset();
        ProgramFolder::setDataFolderForTests(QString());
        setProgramClock(nullptr);
    }

    // A new window, as the main window's creator makes it; it identifies its station.
    template <class Window = TTestForm> Window *Open(int kind = wkZaehl)
    {
        if (!form) {
            const std::vector<WindowKindEntry> catalog = {
                {.kind = wkZaehl, .create = [](ChildHost &host) { return new TTestForm(host); }},
                {.kind = wkWerte, .create = [](ChildHost &host) { return new TTestViewForm(host); }}};
            form = std::make_unique<TMainForm>(QStringList(), catalog);
            EXPECT_TRUE(WaitFor([this] { return form->Connected; }));
        }
        return static_cast<Window *>(form->DesktopWindows()->CreateWindow(kind));
    }
    static bool Idle(TStationForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    TTestForm *OpenLoaded()
    {
        TTestForm *w = Open();
        EXPECT_TRUE(WaitFor([w] { return Idle(w); }));
        return w;
    }
    void Attached(int rights) { server.model.attached().rights = rights; }
    QStringList Column(TTestForm *w, int col) const
    {
        QStringList cells;
        for (int row = 1; row < w->Grid->RowCount(); ++row)
            cells << w->Grid->GetCell(col, row);
        return cells;
    }

    FakeClock fake;
    QTemporaryDir dir;
    SimLanServer server;
    ModalAnswers answers;
    int konfi = TAbfrDlgKonfi::Cancel;   // the unsent-changes answer
    std::unique_ptr<TMainForm> form;
};

TEST_F(StationWindowTest, IdentifiesAndReadsOneStepAtATime)
{
    TTestForm *w = OpenLoaded();
    // No station in the window section yet: the identification asks the attached station.
    EXPECT_EQ(server.requests, QStringList({"whoami", "aa:dirn_,ver.,dirn_,dirn", "A1: Kanal## **", "A1: EEinh## **"}));
    EXPECT_FALSE(server.overlapped);
    EXPECT_EQ(Column(w, 1), QStringList({"Netz", "Kessel", "Pumpe", "Licht"}));
    EXPECT_EQ(Column(w, 2), QStringList({"kWh", "kWh", "m3", "kWh"}));
    EXPECT_EQ(w->Grid->CountChanged(), 0);
    EXPECT_EQ(w->ComboBox1->count(), 3);
    EXPECT_EQ(w->ComboBox1->currentText(), "A1;ZENTRALE;R7222 ;V3.12");
    EXPECT_EQ(w->Meld->text(), "R7222 ZENTRALE");
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_FALSE(w->TBtn15->isEnabled());   // no send permission: values go by "Senden an"
    EXPECT_TRUE(w->Grid->Title.startsWith(w->windowTitle() + " - R7222  - A1;ZENTRALE"));
    EXPECT_TRUE(answers.seen.isEmpty());
}

TEST_F(StationWindowTest, ReadOnlyAndNoAccess)
{
    Attached(2);   // level 3: reads, never writes
    TTestForm *w = OpenLoaded();
    EXPECT_EQ(Column(w, 1), QStringList({"Netz", "Kessel", "Pumpe", "Licht"}));
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (eigene Station)");
    w->close();

    Attached(0);   // level 5: nothing
    server.requests.clear();
    w = OpenLoaded();
    EXPECT_EQ(server.requests.size(), 2);   // "whoami" and the identification only
    EXPECT_EQ(Column(w, 1), QStringList(4, "0"));
    EXPECT_TRUE(w->Meld->text().startsWith("Benutzer 1 darf nicht schreiben"));
}

TEST_F(StationWindowTest, RefusedParameterZeroesTheGrid)
{
    server.model.attached().locked.insert("EEINH");
    TTestForm *w = OpenLoaded();
    EXPECT_EQ(server.requests.last(), "A1: EEinh## **");
    EXPECT_EQ(Column(w, 1), QStringList(4, "0"));
    EXPECT_FALSE(w->TBtn15->isEnabled());
}

TEST_F(StationWindowTest, ATimeoutShowsItsStateAndTheLoadGoesOnLater)
{
    server.silent["EEinh"] = 1;   // given up by the session, not sent again
    TTestForm *w = Open();
    // Reply timeouts without a byte make the session give the command up and tell every window.
    auto timeout = [&](const std::function<bool()> &until) {
        return WaitFor([&] {
            fake.advance(20001);
            ProcessEventsFor(20);
            return until();
        });
    };
    ASSERT_TRUE(timeout([w] { return w->Steps().TimedOut; }));
    EXPECT_EQ(w->Steps().StationName, "TIMEOUT");
    EXPECT_TRUE(w->TBtn13->isEnabled());
    EXPECT_TRUE(w->Gauge1->isHidden());
    ASSERT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }));
    EXPECT_TRUE(answers.seen.constFirst().endsWith(": Keine Antwort der Station (Timeout)"));
    ASSERT_TRUE(timeout([this] { return !form->Session().InFlight().Busy; }));
    EXPECT_EQ(answers.seen.size(), 1);            // shown once until the next "whoami" reply
    EXPECT_EQ(w->Steps().StepList.Count(), 1);    // the step list stays

    // Choosing a station now sends the head again, then identifies the new station. The unit
    // column was never read: its zeros are no change, so nothing is asked.
    server.requests.clear();
    w->ComboBox1->setCurrentIndex(1);   // B
    w->ComboBox1Change();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(server.requests.mid(0, 3), QStringList({"B: EEinh## **", "B: whoami", "aa:dirn_,B: ver.,B: dirn_,dirn"}));
    EXPECT_EQ(answers.seen.size(), 1);
    EXPECT_FALSE(w->Steps().TimedOut);
    EXPECT_EQ(Column(w, 1), QStringList({"Zaehler1", "Zaehler2", "", ""}));
}

TEST_F(StationWindowTest, UnsentChangesAreKeptOnCancelAndDroppedOnDiscard)
{
    TTestForm *w = OpenLoaded();
    w->Grid->SetCell(1, 2, "Heizung");
    server.requests.clear();

    // Station change.
    w->ComboBox1->setCurrentIndex(1);
    w->ComboBox1Change();
    EXPECT_EQ(answers.seen.takeFirst(), "R7222 : 1 Änderungen wurden nicht gesendet.");
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w->Steps().TargetStation, 2);
    EXPECT_EQ(w->Grid->GetCell(1, 2), "Heizung");

    // Loading a file and closing.
    w->BtnLoadClick();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(answers.seen.size(), 2);   // two queries, no file dialog
    EXPECT_EQ(w->Grid->GetCell(1, 2), "Heizung");
    konfi = TAbfrDlgKonfi::Discard;
    w->BtnLoadClick();
    EXPECT_EQ(answers.seen.last(), "QFileDialog");
    answers.seen.clear();

    // The memo page shows what a send would write; the step list stays empty.
    w->PageControl1->setCurrentWidget(w->Memo1);
    EXPECT_EQ(w->Memo1->toPlainText(), "Folgende Befehle werden gesendet:\nKanal 2=Heizung");
    EXPECT_TRUE(w->Steps().StepList.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());

    w->ComboBox1->setCurrentIndex(1);
    w->ComboBox1Change();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(w->Steps().TargetStation, 11);
    EXPECT_EQ(server.requests.mid(0, 2), QStringList({"B: whoami", "aa:dirn_,B: ver.,B: dirn_,dirn"}));
    EXPECT_EQ(answers.seen.size(), 1);

    QPointer<TTestForm> closing = w;
    EXPECT_TRUE(w->close());   // nothing changed any more: no query
    EXPECT_EQ(answers.seen.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(StationWindowTest, SendToWritesEveryValueWithItsReadBack)
{
    TTestForm *w = OpenLoaded();
    w->Grid->SetCell(2, 3, "kWh");
    w->PopupMenu1Popup();
    QStringList entries;
    for (QAction *a : w->SendenAn1->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"C2;LAGER;ZOL-T ;V1.05", "B;HALLE2;R7221 ;V2.40", "A1;ZENTRALE;R7222 ;V3.12"}));

    server.requests.clear();
    answers.button = QMessageBox::No;
    w->SendenAn1->actions().at(1)->trigger();
    EXPECT_TRUE(answers.seen.takeFirst().startsWith("Alle Werte von B;HALLE2"));
    ProcessEventsFor(20);
    EXPECT_TRUE(server.requests.isEmpty());

    answers.button = QMessageBox::Yes;
    w->SendenAn1->actions().at(1)->trigger();
    ASSERT_TRUE(WaitFor([w] { return Idle(w); }));
    EXPECT_EQ(server.requests, QStringList({"B: Kanal 1=Netz", "B: Kanal 2=Kessel", "B: Kanal 3=Pumpe",
                                            "B: Kanal 4=Licht", "B: Kanal## **", "B: EEinh 1..4=kWh",
                                            "B: EEinh## **"}));
    EXPECT_FALSE(server.overlapped);
    const SimStation &b = *server.model.find(11);
    EXPECT_EQ(b.params.at("KANAL"), (std::vector<QString>{"Netz", "Kessel", "Pumpe", "Licht"}));
    EXPECT_EQ(b.params.at("EEINH"), (std::vector<QString>(4, "kWh")));
    EXPECT_EQ(w->Memo1->toPlainText().split('\n').size(), 1 + 5);
    EXPECT_EQ(w->Steps().TargetStation, 11);
    EXPECT_EQ(w->Grid->CountChanged(), 0);   // the read-backs are the new base
}

TEST_F(StationWindowTest, SendToAStationWithoutTheRightSendsNothing)
{
    Attached(3);   // level 2: writes to its own station only
    TTestForm *w = OpenLoaded();
    w->PopupMenu1Popup();
    server.requests.clear();
    w->SendenAn1->actions().at(1)->trigger();   // B
    ProcessEventsFor(20);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_EQ(w->Meld->text(), "Benutzer 1 darf nicht schreiben (fremde Station)");
}

TEST_F(StationWindowTest, HelpModeShowsTheStationsHelpText)
{
    TTestForm *w = OpenLoaded();
    w->show();
    server.requests.clear();
    SetScreenCursor(Qt::WhatsThisCursor);
    const QRect cell = w->Grid->visualRect(w->Grid->model()->index(1, 1));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), w->Grid->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Grid->viewport(), &press);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    TAbfrHelp *help = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QMdiSubWindow *sub : form->MdiArea()->subWindowList())
            if (auto *h = qobject_cast<TAbfrHelp *>(sub); h != nullptr && !h->Memo1->toPlainText().isEmpty())
                help = h;
        return help != nullptr;
    }));
    EXPECT_EQ(server.requests, QStringList{"? Kanal"});
    EXPECT_EQ(help->Memo1->toPlainText(), "Kanal## **: Kanalnamen lesen\nKanal n=Name: Kanalnamen setzen");
}

TEST_F(StationWindowTest, StationComesFromTheWindowSection)
{
    {
        IniFile ini(ProgramFolder::settingsFolder() + ProgramFolder::executableName() + ".INI");
        ini.WriteString("Zaehl", "POSI", "10;20;600;400");
        ini.WriteString("Zaehl", "STATION", "B: ");
        ini.WriteString("Zaehl2", "POSI", "30;40;600;400");
        ini.WriteString("Zaehl2", "STATION", "A1: ");
    }
    TTestForm *first = Open();
    EXPECT_EQ(first->Steps().TargetStation, 11);   // no POSI of its own: the bare prefix
    EXPECT_EQ(first->geometry().topLeft(), QPoint(20, 10));
    TTestForm *second = Open();
    EXPECT_EQ(second->Steps().TargetStation, 2);
    EXPECT_EQ(second->geometry().topLeft(), QPoint(40, 30));
    ASSERT_TRUE(WaitFor([&] { return Idle(first) && Idle(second); }));
    EXPECT_TRUE(server.requests.contains("aa:dirn_,B: ver.,B: dirn_,dirn"));

    second->SaveState(7);
    EXPECT_EQ(form->IniReadString("Zaehl7", "STATION", ""), "A1:");   // "A1: ", read back trimmed
    EXPECT_EQ(form->IniReadString("Zaehl7", "POSI", ""), "30;40;600;400");
}

} // namespace

TEST_F(StationWindowTest, AViewPollsItsStationWithItsOwnToolBarUntilItCloses)
{
    auto *v = Open<TTestViewForm>(wkWerte);
    ASSERT_TRUE(WaitFor([v] { return Idle(v); }));
    EXPECT_EQ(v->Grid->GetCell(1, 1), "Netz");   // in the second fixed row
    EXPECT_EQ(v->Grid->GetCell(1, 2), "Kessel");
    EXPECT_FALSE(v->Grid->IsDataCell(1, 1));
    EXPECT_EQ(v->Grid->Row(), 2);
    ASSERT_TRUE(v->Polling());

    // Eight buttons with the view's rows; the second follows the write right.
    const QList<QAction *> buttons = v->ToolButtons();
    ASSERT_EQ(buttons.size(), 8);
    for (QAction *b : buttons)
        EXPECT_TRUE(b->isEnabled());
    buttons.at(5)->trigger();
    EXPECT_EQ(v->Clicks, std::vector<int>{5});
    v->SetToolbarState(TStationForm::ToolbarState::Timeout);
    EXPECT_FALSE(buttons.at(0)->isEnabled());
    EXPECT_TRUE(buttons.at(7)->isEnabled());
    v->SetToolbarState(TStationForm::ToolbarState::Ready);

    // The periodic replies reach the view, not the step list.
    auto polled = [&](int n) {
        return WaitFor([&] {
            fake.advance(500);
            ProcessEventsFor(10);
            return v->PollReplies >= n;
        });
    };
    ASSERT_TRUE(polled(2));
    EXPECT_EQ(v->Polled->text(), "kWh");
    EXPECT_TRUE(server.requests.contains("A1: EEinh 1#"));
    EXPECT_TRUE(v->Steps().StepList.isEmpty());
    EXPECT_TRUE(answers.seen.isEmpty());   // no "reply without step"

    // A poll answered by a message shows it red; the first poll that goes through again ends it.
    bool busy = true;
    server.model.addCommand("eeinh", [&busy](StationModel &, SimStation &s, const QString &) {
        return busy ? QStringList{"<<BESETZT>>"} : QStringList{s.params.at("EEINH").front()};
    });
    auto red = [v] { return v->Meld->palette().color(QPalette::Window) == QColor(Qt::red); };
    ASSERT_TRUE(WaitFor([&] {
        fake.advance(500);
        ProcessEventsFor(10);
        return v->Meld->text() == "<<BESETZT>>";
    }));
    EXPECT_TRUE(red());
    busy = false;
    const int replies = v->PollReplies;
    ASSERT_TRUE(polled(replies + 2));
    EXPECT_EQ(v->Meld->text(), "R7222 ZENTRALE");
    EXPECT_FALSE(red());
    ASSERT_TRUE(WaitFor([this] { return !answers.seen.isEmpty(); }));
    answers.seen.clear();

    // A station change polls the new station.
    v->ComboBox1->setCurrentIndex(1);   // B
    v->ComboBox1Change();
    ASSERT_TRUE(WaitFor([v] { return Idle(v); }));
    server.requests.clear();
    ASSERT_TRUE(polled(v->PollReplies + 2));
    EXPECT_TRUE(server.requests.contains("B: EEinh 1#"));
    EXPECT_FALSE(server.requests.contains("A1: EEinh 1#"));

    // Closing ends the polling.
    v->close();
    ProcessEventsFor(20);
    server.requests.clear();
    for (int i = 0; i < 6; ++i) {
        fake.advance(500);
        ProcessEventsFor(10);
    }
    EXPECT_TRUE(server.requests.isEmpty());
}
