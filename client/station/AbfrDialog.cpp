/*
 * Base of the station dialogs: a bold font, the help context property, and a tool bar whose
 * buttons subclasses add with AddToolButton and place in their own layouts.
 */
#include "AbfrDialog.h"

#include "ClientTexts.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolBar>

TAbfrDialog::TAbfrDialog(const QString &caption, int helpContext, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setProperty(HelpContextProperty, helpContext);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    ToolBar2 = new QToolBar;
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QAction *TAbfrDialog::AddToolButton(std::function<void()> click)
{
    QAction *action = ToolBar2->addAction(QString());
    connect(action, &QAction::triggered, this, std::move(click));
    return action;
}

void TAbfrDialog::TBtn23Click()
{
    // As the F1 key: the application's help handler takes the dialog's help context.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &f1);
}

void TAbfrDialog::reject()
{
    // Escape and the close box end with Cancelled, 2, as the Cancel buttons do, not with QDialog's
    // Rejected.
    done(Cancelled);
}
