// Every station window opened from its menu item against the station simulator. The walk through
// the four languages: each window shows an icon (its own where it has one, never the toolkit's),
// every tool button its image, no label, button or combo box (the station selector) is narrower
// than its text and no grid column keeps the placeholder caption; with OXA_WALK_SHOTS set to a
// folder, a picture of each window in each language is saved there. And each window prints its
// title and rows through the program's printer.

#include "ClientSettings.h"
#include "ImageList.h"
#include "OXAunit.h"
#include "StationWalkFixture.h"
#include "Terminal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>
#include <QToolBar>

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

// Shown labels and buttons whose text needs more room than they have.
QStringList Clipped(const QWidget *window)
{
    QStringList clipped;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const QString text = label != nullptr && !label->wordWrap() ? label->text()
                           : button != nullptr                      ? button->text()
                                                                    : QString();
        if (!text.isEmpty() && widget->isVisible() && widget->sizeHint().width() > widget->width())
            clipped << text;
    }
    return clipped;
}

// Shown combo boxes whose text field is narrower than one of their entries.
QStringList NarrowCombos(const QWidget *window)
{
    QStringList narrow;
    for (const QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (!combo->isVisible())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const int field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field) {
                narrow << combo->itemText(i);
                break;
            }
        }
    }
    return narrow;
}

TEST_F(StationWalk, EveryStationWindowInEveryLanguage)
{
    for (int language = 0; language < 4; ++language) {
        form->Menu().Languages.at(size_t(language))->trigger();
        for (const Stop &stop : Stops) {
            SCOPED_TRACE(std::string(stop.name) + " in language " + std::to_string(language));
            QMdiSubWindow *w = OpenStop(stop);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->windowIcon().isNull());
            if (stop.icon >= 0) {
                EXPECT_EQ(Picture(w->windowIcon()), Picture(ImageListIcon(stop.icon)));
            }
            EXPECT_FALSE(w->windowTitle().contains('&')) << w->windowTitle().toStdString();
            for (const QToolBar *bar : w->findChildren<QToolBar *>())
                for (const QAction *button : bar->actions())
                    EXPECT_TRUE(button->isSeparator() || !button->icon().isNull()) << button->text().toStdString();
            auto *pages = w->findChild<QTabWidget *>();
            for (int page = 0; page < (pages != nullptr ? pages->count() : 1); ++page) {
                if (pages != nullptr)
                    pages->setCurrentIndex(page);
                ProcessEventsFor(20);
                SCOPED_TRACE("page " + std::to_string(page));
                const QStringList clipped = Clipped(w);
                EXPECT_TRUE(clipped.isEmpty()) << clipped.join(" | ").toStdString();
                const QStringList narrow = NarrowCombos(w);
                EXPECT_TRUE(narrow.isEmpty()) << narrow.join(" | ").toStdString();
                for (const TParaGrid *grid : w->findChildren<TParaGrid *>()) {
                    if (!grid->isVisible())
                        continue;
                    for (int col = 0; col < grid->ColCount(); ++col) {
                        const QString caption = grid->GetCell(col, 0);
                        EXPECT_NE(caption, "BEZ") << col;
                        EXPECT_GT(grid->columnWidth(col), grid->fontMetrics().horizontalAdvance(caption))
                            << caption.toStdString();
                    }
                    // Rows numbered by the window speak its language (the channel window's "CHN"
                    // rows name the station's own parameters in every language).
                    if (QLatin1String(stop.name) != QLatin1String("channels")) {
                        const QString titles = Column(grid, 0).join(' ');
                        const QStringList foreign = ForeignWords(titles, TLanguage(language), {SharedTextId::ChannelRowPrefix});
                        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(' ').toStdString();
                    }
                }
                const QString shots = qEnvironmentVariable("OXA_WALK_SHOTS");
                if (!shots.isEmpty() && QDir().mkpath(shots))
                    w->grab().save(QDir(shots).filePath(
                        QStringLiteral("station-%1-%2-%3.png").arg(stop.name).arg(language).arg(page)));
            }
            Close(w);
        }
    }
}

// In the main window of its default size on a 1024 x 768 screen every window of the menus opens
// inside the desktop, its station bar inside the window and none of the bar's labels cut, in each
// language.
TEST_F(StationWalk, EveryWindowOpensInsideTheDefaultDesktop)
{
    form->resize(MainWindowBounds(QString(), {QRect(0, 0, 1024, 768)}).size());
    std::vector<WindowKind> kinds = {wkTerm, wkPanel, wkLan, wkSchreib, wkWerte};
    for (const Stop &stop : Stops)
        kinds.push_back(stop.kind);
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        form->Menu().Languages.at(language)->trigger();
        for (const WindowKind kind : kinds) {
            SCOPED_TRACE(std::string(kind.prefix) + " in language " + std::to_string(int(language)));
            form->Menu().NewWindow.at(kind)->trigger();
            QMdiSubWindow *w = form->MdiArea()->subWindowList(QMdiArea::CreationOrder).last();
            auto *station = qobject_cast<TStationForm *>(w);
            ASSERT_TRUE(station == nullptr || WaitFor([station] { return Idle(station); }, 20000));
            ProcessEventsFor(50);
            const QRect room(QPoint(0, 0), form->MdiArea()->viewport()->size());
            const QRect at = w->geometry();
            EXPECT_TRUE(room.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                                           << " in " << room.width() << "x" << room.height();
            auto *transfer = qobject_cast<TTransForm *>(w);
            QWidget *bar = station != nullptr ? station->Panel1 : transfer != nullptr ? transfer->Panel1 : nullptr;
            if (bar != nullptr && bar->isVisible()) {
                EXPECT_TRUE(w->rect().contains(QRect(bar->mapTo(w, QPoint(0, 0)), bar->size())));
                for (const QLabel *label : bar->findChildren<QLabel *>())
                    EXPECT_TRUE(!label->isVisible() || label->width() >= label->minimumSizeHint().width())
                        << label->width() << " < " << label->minimumSizeHint().width() << ": " << label->text().toStdString();
            }
            Close(w);
        }
    }
}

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
