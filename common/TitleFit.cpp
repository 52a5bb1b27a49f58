/*
 * Sizes dialogs to their captions. TitleBarWidth estimates what the title bar needs from the
 * caption's width in a bold title-bar font plus a fixed allowance. FitWidthToTitle widens a window
 * to that width, and FixToContentAndTitle fixes a window at its content size but no narrower. An
 * event filter on the whole application removes the minimise and maximise buttons when a dialog is
 * polished. When the dialog is shown, the filter first gives its tool bars their full width and
 * then fits its width to the title.
 */
#include "TitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QToolBar>

namespace {

// Icon, minimise, maximise and close buttons and the bar's margins.
constexpr int TitleBarRoom = 140;
// Name of the dynamic property under which a message box keeps its spacer, so that showing it
// again resizes that spacer instead of adding another row.
constexpr const char *TitleSpacerProperty = "titleSpacer";

// Once installed on the application, it sees events for every object. It never consumes one,
// returning false, so normal handling always goes on.
class TitleFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polished before its native window is made: the flags reach the window manager.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            // Only top-level dialogs qualify; message boxes derive from QDialog and are included.
            if (window->isWindow() && qobject_cast<QDialog *>(window) != nullptr)
                WithoutMinMaxButtons(window);
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && qobject_cast<QDialog *>(window) != nullptr) {
                KeepToolBarsWhole(window);
                FitWidthToTitle(window);
            }
        }
        return false;
    }
};

} // namespace

// The font Qt keeps for MDI sub-window title bars, made bold, stands for the title font. Example:
// a caption 200 pixels wide gives 340.
int TitleBarWidth(const QWidget *window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + TitleBarRoom;
}

void FitWidthToTitle(QWidget *window)
{
    const int needed = TitleBarWidth(window);
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        // The box sizes itself to its layout's minimum when shown: one spacer row carries the width.
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        if (grid == nullptr)
            return;
        // The spacer is stored as a void pointer in a dynamic property; null means none has been
        // added yet.
        auto *spacer = static_cast<QSpacerItem *>(box->property(TitleSpacerProperty).value<void *>());
        if (spacer == nullptr) {
            spacer = new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            // A new row below all others, spanning every column, of zero height, so only its width
            // counts.
            grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
            box->setProperty(TitleSpacerProperty, QVariant::fromValue<void *>(spacer));
        }
        spacer->changeSize(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Invalidating makes the box recompute its layout minimum with the new width.
        grid->invalidate();
        return;
    }
    // The maximum is raised before the minimum so the minimum never exceeds it; a fixed-size
    // window ends up fixed at exactly the needed width.
    if (window->maximumWidth() < needed)
        window->setMaximumWidth(needed);
    if (window->minimumWidth() < needed)
        window->setMinimumWidth(needed);
}

void FixToContentAndTitle(QWidget *window)
{
    // Texts set while the window is being shown reach the nested layouts only on activation.
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The size hint is read after the layout's activation, so it includes the new texts.
    // expandedTo keeps the larger value of each dimension, so only the width can grow to the
    // title's need.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setFixedSize(window->sizeHint().expandedTo(QSize(TitleBarWidth(window), 0)));
}

void KeepToolBarsWhole(QWidget *window)
{
    // Invalidating each tool bar's layout makes its size hint match the current button texts. The
    // minimum width taken from that hint keeps the bar from shrinking below it.
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (QLayout *layout = bar->layout())
            layout->invalidate();
        bar->setMinimumWidth(bar->sizeHint().width());
    }
    // One activation after all bars carries their new minimums up to the window.
    if (QLayout *layout = window->layout())
        layout->activate();
}

// Drops both min and max hints and adds CustomizeWindowHint with the title, system menu and close
// hints. The flags are overridden only when they differ.
void WithoutMinMaxButtons(QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowFlags wanted = (flags & ~Qt::WindowMinMaxButtonsHint) | Qt::CustomizeWindowHint
                                 | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (wanted != flags)
        window->overrideWindowFlags(wanted);
}

void FitDialogsToTheirTitles(QApplication &application)
{
    // Parented to the application, so it lives as long as the application.
    application.installEventFilter(new TitleFitter(&application));
}
