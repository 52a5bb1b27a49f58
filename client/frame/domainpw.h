#pragma once
// The credentials dialog: user, password and domain for the authenticating service.

#include "Credentials.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TDomainPWDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDomainPWDlg(QWidget *parent = nullptr);

    void ApplyTexts();
    // Fills the dialog before it is shown: the credentials to offer, the hint of the request,
    // where they will be sent ("host:port"), and whether saving is offered.
    void Prepare(const CredentialParts &offered, bool saveChoice, const QString &hint, const QString &target,
                 bool offerSave);
    CredentialParts Entered() const;
    bool SaveChosen() const;

    QLabel *Label1, *Label2, *Label3, *Hinweis, *Ziel;
    QLineEdit *Benutzer, *Password, *Domain;
    QCheckBox *speichern;
    QPushButton *OKBtn, *CancelBtn;
};
