#pragma once
// What the two dialogs of the station windows share: a bold modal dialog with a tool bar of
// buttons, whose close box cancels and whose help button asks for help at its help context.

#include <QDialog>
#include <functional>

class QAction;
class QToolBar;

class TAbfrDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Cancelled = 2;

    TAbfrDialog(const QString &caption, int helpContext, QWidget *parent);

    void TBtn23Click();
    void reject() override;      // the close box cancels

protected:
    QAction *AddToolButton(std::function<void()> click);

    QToolBar *ToolBar2;
};
