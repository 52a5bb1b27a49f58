#pragma once
// The base of every window that talks to stations through the main window: its id, the host it
// asks, its replies and timeouts, and an optional periodic command whose replies are told from
// step replies by their tag (the period; step replies carry 0).

#include "DesktopWindow.h"
#include "ReplyReceiver.h"

#include <QMdiSubWindow>
#include <QStringList>
#include <cstdint>
#include <functional>

class ChildHost;
class QAction;
class QToolBar;
class TParaGrid;

class TChildForm : public QMdiSubWindow, public DesktopWindow, public ReplyReceiver
{
    Q_OBJECT
public:
    ~TChildForm() override;

    int32_t Handle() const;
    ChildHost &Host() const { return m_host; }

    // The command goes to the station every periodMs (1 .. 65535) until stopped or replaced.
    void StartPolling(const QString &command, int periodMs);
    void StopPolling();
    bool Polling() const { return m_polling; }

    // Hand the reply to WMPollReply or WMStationReply, the timeout to WMStationTimeout.
    void StationReply(const QStringList &lines, int tag) override;
    void StationTimeout() override;

    // Runs handler; no exception leaves it.
    void Guard(const std::function<void()> &handler);

    void BtnCloseClick();
    // As the F1 key: the application's help handler takes the window's help context.
    void TBtn23Click();

protected:
    explicit TChildForm(ChildHost &host);

    // Handlers of the replies and messages; an exception ends in ShowHandlerError.
    virtual void WMStationReply(const QStringList &lines) = 0;
    virtual void WMPollReply(const QStringList &) {}
    virtual void WMStationTimeout() {}
    virtual void WMFocusPage(int) {}
    // WMFocusPage(index) once the page change that asks for it is done.
    void FocusPageLater(int index);
    virtual void ShowHandlerError(const QString &text) = 0;
    // Asked before the window closes; false keeps it open.
    virtual bool MayClose() { return true; }

    // A button at the end of the tool bar, after a separator when it has buttons already; its
    // click runs guarded.
    QAction *AddToolButton(QToolBar *toolBar, std::function<void()> click);
    // The grid whose columns follow the window's width.
    virtual TParaGrid *ActiveGrid() const { return nullptr; }

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ChildHost &m_host;
    bool m_polling = false;
};
