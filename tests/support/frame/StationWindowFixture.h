#pragma once
// A station window test: the main window with the program's window catalog, connected to the
// stand-in LAN server on the station simulator's stations, on the fake clock. The unsent-changes
// query is answered by `discard`.
// For test programs that link the client.

#include "AbfrKonfi.h"
#include "ClientTexts.h"
#include "Clock.h"
#include "MdiFrame.h"
#include "ModalAnswers.h"
#include "ParaGrid.h"
#include "ProgramFolder.h"
#include "SimLanServer.h"
#include "StationForm.h"
#include "StationIdent.h"
#include "TestSupport.h"
#include "WindowCatalog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The cells of a grid column, data rows only.
inline QStringList Column(const ParaTable *grid, int col)
{
    QStringList cells;
    for (int row = 1; row < grid->RowCount(); ++row)
        cells << grid->GetCell(col, row);
    return cells;
}

// Decimal cells as the station writes them.
inline QStringList Points(QStringList cells)
{
    for (QString &cell : cells)
        cell.replace(',', '.');
    return cells;
}

// The texts of a window's step list.
inline QStringList Queued(const TStationForm *w)
{
    QStringList texts;
    for (const CommandRecord &record : w->Steps().StepList)
        texts << record.Text;
    return texts;
}

// The operator goes to a cell and types: the first key opens the editor, which takes the
// others (no text: F2 opens it on the cell's text). Returns the editor, left open; nullptr when
// none opened. The window must be shown.
inline QLineEdit *TypeInto(TParaGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->SetCurrentCell(col, row);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // closed editors
    if (text.isEmpty())
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
    else
        QTest::keyClicks(grid->viewport(), text.left(1));
    for (QLineEdit *editor : grid->findChildren<QLineEdit *>()) {
        if (editor->isVisible()) {
            QTest::keyClicks(editor, text.mid(1));
            return editor;
        }
    }
    return nullptr;
}

// A click on row 1 of a grid column in help mode.
inline void HelpClick(TParaGrid *grid, int col)
{
    SetScreenCursor(Qt::WhatsThisCursor);
    grid->scrollTo(grid->model()->index(1, col));
    const QRect cell = grid->visualRect(grid->model()->index(1, col));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), grid->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &press);
}

class StationWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProgramClock(&fake);
        WriteClientSettings(dir.path(), server.port());
        answers.answerDialog = [this](QDialog *dialog) {
            auto *konfi = qobject_cast<TAbfrDlgKonfi *>(dialog);
            if (konfi == nullptr)
                return dialog->reject();
            answers.seen.last() = konfi->Label1->text();
            (discard ? konfi->TBtn19 : konfi->TBtn21)->trigger();
        };
    }
    void TearDown() override
    {
        form.reset();
        ProgramFolder::setDataFolderForTests(QString());
        setProgramClock(nullptr);
    }

    void Start()
    {
        if (form)
            return;
        form = std::make_unique<TMainForm>(QStringList(), WindowCatalog());
        ASSERT_TRUE(WaitFor([this] { return form->Connected; }));
    }
    // A new window from its menu item, as the operator opens it; nullptr when none came.
    template <class Window> Window *Open(WindowKind kind)
    {
        Start();
        QAction *action = form->Menu().NewWindow.at(kind);
        EXPECT_TRUE(action != nullptr && action->isEnabled());
        if (action == nullptr)
            return nullptr;
        action->trigger();
        const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        return windows.isEmpty() ? nullptr : qobject_cast<Window *>(windows.last());
    }
    static bool Idle(const TStationForm *w) { return w->Steps().StepList.isEmpty() && w->Gauge1->isHidden(); }
    // A new window once its load has ended.
    template <class Window> Window *OpenLoaded(WindowKind kind)
    {
        Window *w = Open<Window>(kind);
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(w != nullptr && WaitFor([w] { return Idle(w); }, 20000));
        return w;
    }

    // The operator chooses another station of the window's list; the window loads it.
    void ChangeStation(TStationForm *w, int station)
    {
        const int index = StationListIndex(w->Steps().Stations, uint8_t(station));
        ASSERT_LT(index, w->ComboBox1->count());
        w->ComboBox1->setCurrentIndex(index);
        w->ComboBox1Change();
        ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
        ASSERT_EQ(w->Steps().ShownStation, station);
    }

    // A station's values of a parameter.
    QStringList Values(int station, const QString &keyword)
    {
        const std::vector<QString> &values = server.model.find(station)->params.at(keyword.toUpper());
        return QStringList(values.begin(), values.end());
    }
    QStringList Since(int first) const { return server.requests.mid(first); }
    // Reply timeouts without a byte, until `until` holds: the session gives the command up and tells
    // every window.
    bool AfterTimeouts(const std::function<bool()> &until)
    {
        return WaitFor([&] {
            fake.advance(20001);
            ProcessEventsFor(20);
            return until();
        });
    }

    FakeClock fake;
    QTemporaryDir dir;
    SimLanServer server;
    ModalAnswers answers;
    bool discard = false;   // the answer to the unsent-changes query
    std::unique_ptr<TMainForm> form;
};
