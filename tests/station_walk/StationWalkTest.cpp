// Every station window opened from its menu item against the station simulator: each window
// prints its title and rows through the program's printer.

#include "OXAunit.h"
#include "StationWindowFixture.h"
#include "TransForm.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

struct Stop
{
    const char *name;
    QAction *MainMenuItems::*item;
    int icon;           // -1: none of its own
    const char *row;    // a text of the window's print; nullptr: the window does not print
};
const Stop Stops[] = {
    {"login", &MainMenuItems::Login, -1, nullptr},
    {"datetime", &MainMenuItems::DatumUhrzeit, -1, nullptr},
    {"general", &MainMenuItems::AllParameter, -1, "Station"},
    {"channels", &MainMenuItems::Kanal, 18, "CHN1"},
    {"relays", &MainMenuItems::Relais, 48, "REL1"},
    {"counters", &MainMenuItems::Zaehler, 49, "1:"},
    {"transfer", &MainMenuItems::Befehlstransfer, -1, "ver."},
    {"virtual", &MainMenuItems::Virtuell, -1, "SEITE -1-"},
    {"optimisation", &MainMenuItems::Optimierung, 30, "1."},
};

class StationWalk : public StationWindowFixture
{
protected:
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        // The transfer window starts with its open dialog: a table of one command.
        const QString table = dir.filePath("WALK.TAB");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ver.\r\n");
        file.close();
        answers.fileName = table;
        discard = true;
        Start();
        form->resize(1024, 768);
        form->show();
    }
    void TearDown() override
    {
        DefaultPrinter().setOutputFileName(QString());
        StationWindowFixture::TearDown();
    }

    // The window of a menu item once it has read its station.
    QMdiSubWindow *OpenStop(const Stop &stop)
    {
        (form->Menu().*stop.item)->trigger();
        const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        if (windows.isEmpty())
            return nullptr;
        QMdiSubWindow *w = windows.last();
        const bool loaded = WaitFor([w] {
            const auto *station = qobject_cast<const TStationForm *>(w);
            const auto *gauge = w->findChild<QProgressBar *>();
            return (station == nullptr || station->Steps().StepList.isEmpty()) && gauge != nullptr && gauge->isHidden();
        }, 20000);
        EXPECT_TRUE(loaded);
        ProcessEventsFor(50);
        return w;
    }
    void Close(QMdiSubWindow *w)
    {
        w->close();
        EXPECT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
    }
    static QAction *PrintButton(QMdiSubWindow *w)
    {
        if (auto *station = qobject_cast<TStationForm *>(w))
            return station->TBtn19;
        return qobject_cast<TTransForm *>(w)->TBtn19;
    }
};

// The printer chosen in Printer setup, here a PDF file, takes every window's print.
TEST_F(StationWalk, EachWindowPrintsItsTitleAndRowsOnTheChosenPrinter)
{
    const QString pdf = dir.filePath("print.pdf");
    QPrinter &printer = DefaultPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    for (const Stop &stop : Stops) {
        if (stop.row == nullptr)
            continue;
        SCOPED_TRACE(stop.name);
        QMdiSubWindow *w = OpenStop(stop);
        ASSERT_NE(w, nullptr);
        const QString title = w->windowTitle().section(' ', 0, 0);
        QFile::remove(pdf);
        PrintButton(w)->trigger();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = PdfTextLines(file.readAll()).join('\n');
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(stop.row))) << text.toStdString();
        Close(w);
    }
}

// Without any printer the operator is offered a PDF file; cancelling it prints nothing.
TEST_F(StationWalk, WithoutAPrinterTheOperatorChoosesAPdfFile)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    QMdiSubWindow *w = OpenStop(Stops[4]);
    ASSERT_NE(w, nullptr);
    const QString pdf = dir.filePath("relays.pdf");
    answers.fileName = pdf;
    PrintButton(w)->trigger();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(PdfTextLines(file.readAll()).join('\n').contains("REL1"));
    file.close();

    QFile::remove(pdf);
    answers.fileName.clear();
    PrintButton(w)->trigger();
    ProcessEventsFor(50);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
