/*
 * Builds the credentials dialog and moves values in and out of it. Prepare fills the fields and
 * the save box before the dialog is shown, and Entered and SaveChosen read them back after it
 * closes. OK accepts and Cancel rejects, so the caller decides what to do from the dialog's
 * result.
 */
#include "domainpw.h"
#include "ClientTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDomainPWDlg::TDomainPWDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDomainPWDlg"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Hinweis = new QLabel(this);
    Hinweis->setTextFormat(Qt::PlainText);   // the hint comes from the peer
    Hinweis->setWordWrap(true);
    Ziel = new QLabel(this);
    // Plain text here too, so any markup in the target string is shown literally rather than
    // rendered.
    Ziel->setTextFormat(Qt::PlainText);
    Benutzer = new QLineEdit(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Domain = new QLineEdit(this);
    speichern = new QCheckBox(this);
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    // Enter in any field presses OK.
    OKBtn->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(Label1, Benutzer);
    form->addRow(Label2, Password);
    form->addRow(Label3, Domain);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Ziel);
    layout->addWidget(Hinweis);
    layout->addLayout(form);
    layout->addWidget(speichern);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ApplyTexts();
}

void TDomainPWDlg::Prepare(const CredentialParts &offered, bool saveChoice, const QString &hint,
                           const QString &target, bool offerSave)
{
    Benutzer->setText(offered.user);
    Password->setText(offered.password);
    Domain->setText(offered.domain);
    Hinweis->setText(hint);
    Ziel->setText(target);
    speichern->setChecked(saveChoice);
    // Hiding the box also makes SaveChosen report false, so a true saveChoice has no effect when
    // saving is not offered.
    speichern->setVisible(offerSave);
}

CredentialParts TDomainPWDlg::Entered() const
{
    return {Benutzer->text(), Password->text(), Domain->text()};
}

bool TDomainPWDlg::SaveChosen() const
{
    // isHidden, not isVisible: isVisible turns false once the dialog itself closes, which would
    // lose the choice when it is read afterwards. isHidden follows only the box's own setVisible.
    return !speichern->isHidden() && speichern->isChecked();
}

void TDomainPWDlg::ApplyTexts()
{
    // Every text comes from the language tables by number, so calling this again relabels the
    // whole dialog.
    setWindowTitle(CaptionText(2710));
    LangLabelEdit(Label1, Benutzer, QString(), 2711, 0);
    LangLabelEdit(Label2, Password, QString(), 2712, 0);
    LangLabelEdit(Label3, Domain, QString(), 2713, 0);
    LangCheckBox(speichern, 2714);
    LangButton(OKBtn, 2700, true);
    LangButton(CancelBtn, 2701, true);
}
