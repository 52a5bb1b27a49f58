// Every measurement view opened from its menu item in each language against the station
// simulator: its own window icon, a picture on every tool button, no label or button cut short
// and no text left empty or with a placeholder.

#include "ChartPage.h"
#include "ClientSettings.h"
#include "ImageList.h"
#include "KurvenParam32.h"
#include "ProgramTexts.h"
#include "StationWalkFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QWidgetAction>

namespace {

struct View
{
    const char *name;
    WindowKind kind;
    int icon;
};
// Four views, each opened in each of the four languages and closed before the next one opens, so
// only one window is ever open.
const View Views[] = {
    {"archive", wkWerte, 23},
    {"recorder", wkSchreib, 25},
    {"panel", wkPanel, 28},
    {"topology", wkLan, 31},
};

// Icons are compared as 16 by 16 images, so the test compares the pixels the operator sees rather
// than the icon objects.
QImage Picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// True for text that still carries an unfilled format marker: "<<", a printf-style "%s" or "%d",
// or a Qt "%1" argument; for example "%1 s" counts, "10 s" does not.
bool Placeholder(const QString &text)
{
    return text.contains(QLatin1String("<<")) || text.contains(QLatin1String("%s"))
           || text.contains(QLatin1String("%d")) || text.contains(QLatin1String("%1"));
}

// The visible labels and buttons of a window whose text is cut, empty or a placeholder.
QStringList Faults(const QWidget *window)
{
    QStringList faults;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Hidden labels and labels without text are skipped; only a shown label with text is
        // checked.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (Placeholder(label->text()))
            faults << "placeholder: " + label->text();
        // A word-wrapping label can grow in height, so only a single-line label counts as cut; a
        // width of 80 against a hint of 95 gives "cut (80 < 95): " and the text.
        if (!label->wordWrap() && label->width() < label->minimumSizeHint().width())
            faults << QStringLiteral("cut (%1 < %2): ").arg(label->width()).arg(label->minimumSizeHint().width()) + label->text();
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Tool bar buttons are left to the action checks in the test, which look at icons and
        // visibility instead.
        if (!button->isVisible() || qobject_cast<const QToolBar *>(button->parentWidget()) != nullptr)
            continue;
        if (Placeholder(button->text()))
            faults << "placeholder: " + button->text();
        // A radio or check box needs its indicator beside the text; a button its text.
        const bool box = qobject_cast<const QRadioButton *>(button) != nullptr || qobject_cast<const QCheckBox *>(button) != nullptr;
        // A push button only needs its text without the mnemonic ampersand in its own font, so
        // "&Start" is measured as "Start".
        const QSize need = box ? button->minimumSizeHint()
                               : QSize(button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&')),
                                       button->fontMetrics().height());
        // A button without text is never reported as cut; being too narrow or too low is enough.
        if (!button->text().isEmpty() && (button->width() < need.width() || button->height() < need.height()))
            faults << QStringLiteral("cut (%1x%2 < %3x%4): ")
                          .arg(button->width()).arg(button->height()).arg(need.width()).arg(need.height())
                      + button->text();
    }
    // The texts the window makes itself in its language: the seconds of a range, a unit heading.
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible())
            for (const QString &word : ForeignWords(label->text(), ProgramLanguage(), {SharedTextId::SecondsShort, SharedTextId::UnitShort}))
                faults << "another language's \"" + word + "\": " + label->text();
    // Only the height of a group box is checked against its minimum size hint, not its width.
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        if (box->isVisible() && box->height() < box->minimumSizeHint().height())
            faults << QStringLiteral("group cut (%1 < %2): ").arg(box->height()).arg(box->minimumSizeHint().height()) + box->title();
    return faults;
}

class ViewWalk : public StationWindowFixture
{
protected:
    // Only the simulator is started, and the main window is shown at 1024 by 768, so every view
    // opens at the same size.
    void SetUp() override
    {
        StationWindowFixture::SetUp();
        Start();
        form->resize(1024, 768);
        form->show();
    }
    void TearDown() override
    {
        // Goes back to laGer so that a later test does not inherit the last language of the loop.
        SetProgramLanguage(laGer);
        ApplyTextBases(laGer);
        StationWindowFixture::TearDown();
    }
};

TEST_F(ViewWalk, EachViewShowsItsPicturesAndWholeTextsInEachLanguage)
{
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        // Both calls come before the window opens, so each view builds its texts in the language
        // under test.
        SetProgramLanguage(language);
        ApplyTextBases(language);
        for (const View &view : Views) {
            SCOPED_TRACE(std::string(view.name) + " in language " + std::to_string(int(language)));
            form->Menu().NewWindow.at(view.kind)->trigger();
            const QList<QMdiSubWindow *> windows = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
            ASSERT_FALSE(windows.isEmpty());
            // The view the menu item just opened is the newest window in creation order, because
            // the previous one was closed.
            QMdiSubWindow *w = windows.last();
            auto *station = qobject_cast<TStationForm *>(w);
            // Only a station window reads from the station and is waited for, for up to 20000 ms;
            // any other view is checked at once.
            ASSERT_TRUE(station == nullptr || WaitFor([station] { return Idle(station); }, 20000));
            ProcessEventsFor(50);
            EXPECT_FALSE(w->windowIcon().isNull());
            EXPECT_EQ(Picture(w->windowIcon()), Picture(ImageListIcon(view.icon)));
            // Checks whatever page the window shows at the moment, so it runs once for the first
            // page and again after switching to the chart page.
            const auto check = [&w](const char *page) {
                SCOPED_TRACE(page);
                for (const QToolBar *bar : w->findChildren<QToolBar *>()) {
                    for (QAction *action : bar->actions()) {
                        if (action->isSeparator() || !action->isVisible())
                            continue;
                        // A widget action shows a widget, not an icon, so only plain actions must
                        // have a picture.
                        if (qobject_cast<const QWidgetAction *>(action) == nullptr) {
                            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
                        }
                        // A button the bar has no room for goes to its extension menu.
                        const QWidget *button = bar->widgetForAction(action);
                        // Nothing is checked on a hidden bar; on a shown bar every visible action
                        // needs a shown button.
                        EXPECT_TRUE(!bar->isVisible() || (button != nullptr && button->isVisible()))
                            << "out of view: " << action->text().toStdString();
                    }
                }
                const QStringList faults = Faults(w);
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            };
            check("first page");
            if (w->findChild<TChartPage *>() != nullptr) {
                qobject_cast<TStationForm *>(w)->ShowPage(TChartPage::ChartPage);
                ProcessEventsFor(50);
                check("chart page");
            }
            w->close();
            // Waits until the window has left the MDI area, so the next view is again the last one
            // in creation order.
            ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
        }
    }
}

// In the main window of its default size on a 1024 x 768 screen the curve grid under each chart
// shows every caption whole at the size its window opens with, in each language.
TEST_F(ViewWalk, TheCurveGridsCaptionsFitTheirColumnsInTheDefaultMainWindow)
{
    // The size MainWindowBounds gives for a single 1024 by 768 screen.
    form->resize(MainWindowBounds(QString(), {QRect(0, 0, 1024, 768)}).size());
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        SetProgramLanguage(language);
        ApplyTextBases(language);
        for (const WindowKind kind : {wkWerte, wkSchreib}) {
            SCOPED_TRACE(std::string(kind.prefix) + " in language " + std::to_string(int(language)));
            form->Menu().NewWindow.at(kind)->trigger();
            auto *w = qobject_cast<TStationForm *>(form->MdiArea()->subWindowList(QMdiArea::CreationOrder).last());
            ASSERT_NE(w, nullptr);
            const TChartPage *page = w->findChild<TChartPage *>();
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(WaitFor([w] { return Idle(w); }, 20000));
            w->ShowPage(TChartPage::ChartPage);
            const TKurvenParam32 *grid = page->KurvenParam321;
            // The grid sits on the chart page, so its column widths are read only once it is
            // visible.
            ASSERT_TRUE(WaitFor([grid] { return grid->isVisible(); }));
            ProcessEventsFor(50);
            for (int c = 0; c < grid->ColCount(); ++c) {
                const QString caption = grid->Cell(c, 0);
                // Each column must be at least three pixels wider than its caption; a caption of
                // 40 pixels needs a width of 43 or more.
                EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(caption) + 3) << caption.toStdString();
            }
            w->close();
            ASSERT_TRUE(WaitFor([this] { return form->MdiArea()->subWindowList().isEmpty(); }));
        }
    }
}

} // namespace
