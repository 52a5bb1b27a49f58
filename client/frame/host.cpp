/*
 * Edits one entry of the HOSTS section. ShowEntry loads an entry's parsed value into the fields;
 * OKBtnClick checks them, builds the value "host;port[;mode]" and writes it to the settings. The
 * dialog only hides itself. A successful OK, Cancel and a window close each emit finishedEntry, so
 * the host list can refresh and show again. Asking for credentials, confirming and showing errors
 * go through function members; confirm and showErrors start out as message boxes.
 */
#include "host.h"
#include "ClientTexts.h"
#include "HostEntries.h"
#include "IniFile.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kHosts = QStringLiteral("HOSTS");
}

THost::THost(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("THost"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Eintrag = new QLineEdit(this);
    Eintrag->setReadOnly(true);
    Nam = new QLineEdit(this);
    Hst = new QLineEdit(this);
    Prt = new QSpinBox(this);
    Prt->setRange(0, 999999);   // out-of-range ports are refused by the checks, with their message
    RadioGroup1 = new QGroupBox(this);
    RBohne = new QRadioButton(RadioGroup1);
    RBDULAN = new QRadioButton(RadioGroup1);
    RBWUT = new QRadioButton(RadioGroup1);
    RBAuth = new QRadioButton(RadioGroup1);
    auto *radios = new QVBoxLayout(RadioGroup1);
    for (QRadioButton *rb : {RBohne, RBDULAN, RBWUT, RBAuth})
        radios->addWidget(rb);
    OKBtn = new QToolButton(this);
    AbbrBtn = new QToolButton(this);
    for (QToolButton *b : {OKBtn, AbbrBtn})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto *form = new QFormLayout;
    form->addRow(Label1, Eintrag);
    form->addRow(Label2, Nam);
    form->addRow(Label3, Hst);
    form->addRow(Label4, Prt);
    Label4->setBuddy(Prt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(AbbrBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);

    // Default prompts; both members may be replaced after construction.
    confirm = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    showErrors = [this](const QString &errors) { QMessageBox::warning(this, windowTitle(), errors); };
    connect(OKBtn, &QToolButton::clicked, this, [this] { OKBtnClick(); });
    connect(AbbrBtn, &QToolButton::clicked, this, &THost::AbbrBtnClick);
    ApplyTexts();
}

void THost::ShowEntry(const QString &name, const QString &value, const QString &displayLine)
{
    // An empty name marks a new entry: the entry line shows "-", the host is empty and the port is
    // 1700. An existing entry whose parsed port is 0 or less shows port 1.
    const bool isNew = name.isEmpty();
    const HostEntry entry = ParseHostEntry(value);
    Eintrag->setText(isNew ? QStringLiteral("-") : displayLine);
    Nam->setText(name);
    Hst->setText(isNew ? QString() : entry.host);
    Prt->setValue(isNew ? 1700 : entry.port > 0 ? entry.port : 1);
    // The raw third field is kept so that OK can offer the credentials already stored in it as the
    // preset.
    m_third = entry.third;
    switch (ModeOfThirdField(entry.third)) {
    case ModePlain: RBohne->setChecked(true); break;
    case ModeWut: RBWUT->setChecked(true); break;
    case ModeLanStart: RBDULAN->setChecked(true); break;
    case ModeAuthenticated: RBAuth->setChecked(true); break;
    }
    show();
}

bool THost::OKBtnClick()
{
    // Name and host are trimmed before checking, so surrounding blanks are never stored.
    const QString name = Nam->text().trimmed();
    const QString host = Hst->text().trimmed();
    const int port = Prt->value();
    const QStringList errors = HostEntryErrors(name, host, port);
    if (!errors.isEmpty()) {
        showErrors(errors.join('\n'));
        return false;
    }
    // For host "srv", port 1700 and the WUT mode the value is "srv;1700;WUT"; the plain mode adds
    // no third field.
    QString value = host + ';' + QString::number(port);
    if (RBDULAN->isChecked())
        value += QStringLiteral(";DULANSTART");
    else if (RBWUT->isChecked())
        value += QStringLiteral(";WUT");
    else if (RBAuth->isChecked() && askCredentials) {
        // The preset is filled only when the stored entry was already authenticated; otherwise the
        // prompt starts empty.
        const CredentialParts preset = ModeOfThirdField(m_third) == ModeAuthenticated
            ? SplitCredentials(ReadCredential(m_third).value_or(QString()))
            : CredentialParts();
        if (const auto entered = askCredentials(FormatText(m_credentialsHint, {host, QString::number(port)}), preset)) {
            // Without the protected form the entry is saved without credentials, never in clear text.
            if (const auto stored = ProtectCredential(JoinCredentials(*entered)))
                value += ';' + *stored;
        }
    }
    // The value is written only when the name is new or the overwrite is confirmed. A declined
    // overwrite skips the write, yet the dialog still closes and returns true. Without settings
    // nothing is written.
    if (m_settings && (!m_settings->ValueExists(kHosts, name) || confirm(FormatText(m_overwriteQuestion, {name})))
        && !m_settings->WriteString(kHosts, name, value)) {
        showErrors(QStringLiteral("ERROR: Cannot write %1").arg(m_settings->FileName()));
        return false;
    }
    // hide() does not go through closeEvent, so finishedEntry is emitted here explicitly.
    hide();
    emit finishedEntry();
    return true;
}

void THost::AbbrBtnClick()
{
    hide();
    emit finishedEntry();
}

void THost::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar also hands control back to the host list.
    QDialog::closeEvent(event);
    emit finishedEntry();
}

void THost::ApplyTexts()
{
    setWindowTitle(CaptionText(2730));
    setProperty(HelpContextProperty, 180);
    LangLabelEdit(Label1, Eintrag, Eintrag->text(), 2731, 0);
    LangLabelEdit(Label2, Nam, Nam->text(), 2732, 0);
    LangLabelEdit(Label3, Hst, Hst->text(), 2733, 0);
    LangControl(Label4, 2734);
    Prt->setToolTip(HintText(2734));
    Prt->setStatusTip(HintText(2734));
    LangGroupBox(RadioGroup1, 2735);
    LangRadioButton(RBohne, 2736);
    LangRadioButton(RBDULAN, 2737);
    LangRadioButton(RBWUT, 2738);
    LangRadioButton(RBAuth, 2739);
    LangButton(OKBtn, 2700, true);
    LangButton(AbbrBtn, 2701, true);
    // Kept for later: FormatText fills in the entry name and the host and port when these are
    // asked.
    m_overwriteQuestion = CaptionText(2740);
    m_credentialsHint = CaptionText(2741);
}
