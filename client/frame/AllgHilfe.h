#pragma once
// Help-text window: shows the help text a station returns for a topic. Created once and kept;
// closing it only minimises it, the next help text brings it back.

#include <QMdiSubWindow>
#include <QStringList>

class QPlainTextEdit;

// The lines to show: the reply without its first (empty) line, decoded from the OEM code page
// (as received, in the ANSI code page).
QStringList HelpTextLines(const QStringList &reply);

class TAbfrHelp : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TAbfrHelp(QWidget *mainWindow);

    QPlainTextEdit *Memo1;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void WMStationReply(const QStringList &reply);
};
