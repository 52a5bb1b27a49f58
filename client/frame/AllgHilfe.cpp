/*
 * A single MDI help window lists the lines of a station's help reply, read-only and without
 * wrapping. Closing it only minimises it. Each reply clears it, brings it back and activates it.
 */
#include "AllgHilfe.h"

#include "ClientTexts.h"
#include "OXAunit.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPlainTextEdit>

namespace {
constexpr int CaptionId = 60;
constexpr int MemoHintId = 60;
}

QStringList HelpTextLines(const QStringList &reply)
{
    QStringList lines;
    // The loop starts at index 1, so the first line is dropped and a reply of zero or one line
    // shows nothing.
    for (qsizetype i = 1; i < reply.size(); ++i)
        lines << OemToAnsiText(reply.at(i));
    return lines;
}

TAbfrHelp::TAbfrHelp(QWidget *mainWindow)
{
    setWindowTitle(CaptionText(CaptionId));
    resize(mainWindow->width() / 2, mainWindow->height() / 2);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setToolTip(HintText(MemoHintId));
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 200));
    Memo1->setPalette(palette);
    setWidget(Memo1);
}

void TAbfrHelp::WMStationReply(const QStringList &reply)
{
    Memo1->clear();
    if (isMinimized())
        showNormal();
    else if (isHidden())
        show();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    raise();
    for (const QString &line : HelpTextLines(reply))
        Memo1->appendPlainText(line);
}

void TAbfrHelp::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window alive for the next reply.
    event->ignore();
    showMinimized();
}
