#pragma once
// Help-text window: shows the help text a station returns for a topic. Created once and kept;
// closing it only minimises it, the next help text brings it back.

#include "ReplyReceiver.h"

#include <QMdiSubWindow>
#include <QStringList>

class QPlainTextEdit;

// The lines to show: the reply without its first (empty) line, decoded from the OEM code page
// (as received, in the ANSI code page).
QStringList HelpTextLines(const QStringList &reply);

class TAbfrHelp : public QMdiSubWindow, public ReplyReceiver
{
    Q_OBJECT
public:
    explicit TAbfrHelp(QWidget *mainWindow);

    QPlainTextEdit *Memo1;

    void StationReply(const QStringList &lines, int) override { WMStationReply(lines); }
    void StationTimeout() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void WMStationReply(const QStringList &reply);
};
