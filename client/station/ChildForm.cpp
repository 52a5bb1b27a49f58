/*
 * Implements the base window's common work: periodic commands through the host, tool buttons, and
 * routing station replies, timeouts and delayed page focus into the virtual WM handlers. Each
 * handler runs under Guard, so an exception ends in ShowHandlerError and does not leave the Qt
 * event handler. The host keys everything to the registry id from Handle, and m_polling records
 * whether a periodic command was started here. Closing first asks MayClose, then cancels any
 * periodic command before the base close runs.
 */
#include "ChildForm.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "HandlerBoundary.h"
#include "ParaGrid.h"
#include "WindowRegistry.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

TChildForm::TChildForm(ChildHost &host) : m_host(host)
{
    // Once a close is accepted the window is deleted, so no pointer to it may be kept past
    // closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    // A window without an icon of its own shows none rather than the toolkit's.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    setWindowIcon(QIcon(none));
}

TChildForm::~TChildForm() = default;

int32_t TChildForm::Handle() const
{
    return WindowRegistry::instance().idOf(this);
}

void TChildForm::StartPolling(const QString &command, int periodMs)
{
    // Cancelling first makes a second call replace the earlier command instead of adding one; the
    // period is clamped, e.g. 0 becomes 1 and 100000 becomes 65535.
    m_host.CancelPeriodicCommand(Handle());
    m_host.QueuePeriodicCommand(Handle(), command, std::clamp(periodMs, 1, 0xFFFF));
    m_polling = true;
}

void TChildForm::StopPolling()
{
    if (m_polling)
        m_host.CancelPeriodicCommand(Handle());
    m_polling = false;
}

void TChildForm::BtnCloseClick()
{
    close();
}

void TChildForm::TBtn23Click()
{
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &f1);
}

QAction *TChildForm::AddToolButton(QToolBar *toolBar, std::function<void()> click)
{
    if (!toolBar->actions().isEmpty())
        toolBar->addSeparator();
    QAction *action = toolBar->addAction(QString());
    // The click is moved into the lambda, and Guard catches whatever it throws.
    connect(action, &QAction::triggered, this, [this, click = std::move(click)] { Guard(click); });
    return action;
}

void TChildForm::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (TParaGrid *grid = ActiveGrid())
        grid->FitColumnWidths();
}

void TChildForm::Guard(const std::function<void()> &handler)
{
    CatchAtBoundary(handler, [this](const QString &error) { ShowHandlerError(error); });
}

void TChildForm::FocusPageLater(int index)
{
    // A zero-delay timer runs after the current event, so the page change has finished before
    // WMFocusPage sees the page.
    QTimer::singleShot(0, this, [this, index] { Guard([this, index] { WMFocusPage(index); }); });
}

void TChildForm::StationReply(const QStringList &lines, int tag)
{
    // A nonzero tag marks a reply to the periodic command; step replies carry 0.
    if (tag != 0)
        Guard([&] { WMPollReply(lines); });
    else
        Guard([&] { WMStationReply(lines); });
}

void TChildForm::StationTimeout()
{
    Guard([this] { WMStationTimeout(); });
}

void TChildForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    // If MayClose throws, mayClose stays true and the window closes.
    Guard([&] { mayClose = MayClose(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    SetScreenCursor(Qt::ArrowCursor);
    // This cancels without checking m_polling, unlike StopPolling.
    m_host.CancelPeriodicCommand(Handle());
    m_polling = false;
    QMdiSubWindow::closeEvent(event);
}
