#pragma once
// The confirmation of a new password: the operator types it once more.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TAbfrDlgPass : public QDialog
{
    Q_OBJECT
public:
    explicit TAbfrDlgPass(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The entry without blanks, in capitals.
    QString Result() const;

protected:
    void showEvent(QShowEvent *event) override;
};
