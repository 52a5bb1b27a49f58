/*
 * Lists the HOSTS entries and hands editing to the THost dialog. Edit and New hide the list and
 * show the entry dialog, and its finishedEntry refreshes and reshows the list. m_names runs
 * parallel to the combo box items, so a combo index maps back to its entry name, and Refresh
 * rebuilds both together. Cancel and a window close emit closedList.
 */
#include "hosts.h"
#include "ClientTexts.h"
#include "HostEntries.h"
#include "IniFile.h"
#include "host.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

namespace {
const QString kHosts = QStringLiteral("HOSTS");
}

THostlist::THostlist(THost *hostDialog, QWidget *parent) : QDialog(parent), m_hostDialog(hostDialog)
{
    setObjectName(QStringLiteral("THostlist"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Hostbox = new QComboBox(this);
    Hostbox->setMinimumWidth(320);
    Label1->setBuddy(Hostbox);
    EditBtn = new QToolButton(this);
    DeleteBtn = new QToolButton(this);
    NeuBtn = new QToolButton(this);
    AbbrBtn = new QToolButton(this);
    for (QToolButton *b : {EditBtn, DeleteBtn, NeuBtn, AbbrBtn})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 4);
    layout->addWidget(Hostbox, 1, 0, 1, 4);
    layout->addWidget(Label2, 2, 0, 1, 4);
    layout->addWidget(EditBtn, 3, 0);
    layout->addWidget(DeleteBtn, 3, 1);
    layout->addWidget(NeuBtn, 3, 2);
    layout->addWidget(AbbrBtn, 3, 3);

    confirm = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    connect(EditBtn, &QToolButton::clicked, this, &THostlist::EditBtnClick);
    connect(NeuBtn, &QToolButton::clicked, this, &THostlist::NeuBtnClick);
    connect(DeleteBtn, &QToolButton::clicked, this, &THostlist::DeleteBtnClick);
    connect(AbbrBtn, &QToolButton::clicked, this, &THostlist::AbbrBtnClick);
    // Connected once here, so every end of the entry dialog, whether saved, cancelled or closed,
    // brings the list back refreshed.
    connect(m_hostDialog, &THost::finishedEntry, this, [this] {
        Refresh();
        show();
    });
    ApplyTexts();
}

void THostlist::Refresh()
{
    Hostbox->clear();
    // Both are cleared together, so the indices stay aligned even when there are no settings.
    m_names.clear();
    if (!m_settings)
        return;
    for (const QString &name : m_settings->ReadSection(kHosts)) {
        m_names << name;
        // The combo shows the display line, while the name that the settings key on is kept in
        // m_names at the same index.
        Hostbox->addItem(HostListLine(name, m_settings->ReadString(kHosts, name, QString())));
    }
    // The first entry is selected, or none when the list is empty.
    Hostbox->setCurrentIndex(m_names.isEmpty() ? -1 : 0);
}

QString THostlist::selectedName() const
{
    const int index = Hostbox->currentIndex();
    // An index of -1 or one out of range gives an empty name, which Edit and Delete treat as
    // nothing selected.
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

void THostlist::showEvent(QShowEvent *event)
{
    // Refreshing on every show picks up entries changed while the list was hidden.
    Refresh();
    QDialog::showEvent(event);
}

void THostlist::EditBtnClick()
{
    const QString name = selectedName();
    if (name.isEmpty() || !m_settings)
        return;
    // The combo's text is passed as the display line, so the entry dialog shows the same line the
    // list did.
    m_hostDialog->ShowEntry(name, m_settings->ReadString(kHosts, name, QString()), Hostbox->currentText());
    hide();
}

void THostlist::NeuBtnClick()
{
    // Empty texts make ShowEntry treat this as a new entry.
    m_hostDialog->ShowEntry(QString(), QString(), QString());
    hide();
}

void THostlist::DeleteBtnClick()
{
    const QString name = selectedName();
    if (name.isEmpty() || !m_settings)
        return;
    if (!confirm(FormatText(m_deleteQuestion, {name})))
        return;
    // The entry is removed at once, with no further check; the list is then rebuilt from the
    // settings.
    m_settings->DeleteKey(kHosts, name);
    Refresh();
    show();
}

void THostlist::AbbrBtnClick()
{
    hide();
    emit closedList();
}

void THostlist::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    emit closedList();
}

void THostlist::ApplyTexts()
{
    setWindowTitle(CaptionText(2720));
    setProperty(HelpContextProperty, 180);
    LangLabelCombo(Label1, Hostbox, 2721, 0);
    LangControl(Label2, 2722);
    LangButton(EditBtn, 2723, true);
    LangButton(DeleteBtn, 2724, true);
    LangButton(NeuBtn, 2725, true);
    LangButton(AbbrBtn, 2701, true);
    // Kept for DeleteBtnClick, which fills in the entry name.
    m_deleteQuestion = CaptionText(2726);
}
