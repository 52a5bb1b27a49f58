/*
 * Builds the confirmation dialog from a label, a masked entry field and OK and Cancel buttons,
 * with OK as the default button so Enter accepts.
 */
#include "AbfrPass.h"

#include "ClientTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int CaptionId = 2974, OkText = 2700, CancelText = 2701;
}

TAbfrDlgPass::TAbfrDlgPass(QWidget *parent)
    : QDialog(parent), Label1(new QLabel), Password(new QLineEdit), OKBtn(new QPushButton),
      CancelBtn(new QPushButton)
{
    setWindowTitle(CaptionText(CaptionId));   // the window showing it sets its own
    // Plain text, so whatever is put in the label is never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Password->setEchoMode(QLineEdit::Password);
    LangButton(OKBtn, OkText, true);
    LangButton(CancelBtn, CancelText, true);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
}

QString TAbfrDlgPass::Result() const
{
    // Blanks may stand anywhere in the entry: "ab c1" gives "ABC1".
    return Password->text().remove(QLatin1Char(' ')).toUpper();
}

void TAbfrDlgPass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared on every show, so a reused dialog never offers the previous entry.
    Password->clear();
    Password->setFocus();
}
