// The main window's host menu, host change, login and credential requests.

#include "MdiFrame.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"

#include <QMenu>
#include <QTcpSocket>

// Handles which server the client talks to and the credentials it logs in with. The host dialogs
// share the settings file, and the host menu is rebuilt from the HOSTS section each time the host
// list closes. SelectHost records the target and its credentials, sets m_reconnectPending, and
// either starts a disconnect or schedules a connection for the next turn of the event loop. When
// the server asks for credentials, credentialRequest runs the credential dialog, stores the answer
// if the operator chose to save it, and sends the login.
void TMainForm::CreateHostDialogs()
{
    m_domainPWDlg = new TDomainPWDlg(this);
    m_hostDlg = new THost(this);
    m_hostListDlg = new THostlist(m_hostDlg, this);
    m_hostDlg->setSettings(m_settings.get());
    m_hostListDlg->setSettings(m_settings.get());
    connect(m_hostListDlg, &THostlist::closedList, this, [this] { Guarded([this] { BuildHostMenu(); }); });
    connect(m_menu.HostList, &QAction::triggered, m_hostListDlg, &QWidget::show);
    m_hostDlg->askCredentials = [this](const QString &hint, const CredentialParts &preset) -> std::optional<CredentialParts> {
        // The entry's own credentials only; saving is the entry dialog's business.
        m_domainPWDlg->Prepare(preset, false, hint, QString(), false);
        // If the dialog is cancelled, the entry dialog receives std::nullopt instead of
        // credentials.
        if (!RunCredentialDialog())
            return std::nullopt;
        return m_domainPWDlg->Entered();
    };
}

bool TMainForm::RunCredentialDialog()
{
    // The flag is true only while exec runs its nested event loop, and credentialRequest drops any
    // request that arrives during that time.
    m_credentialDialogOpen = true;
    const bool ok = m_domainPWDlg->exec() == QDialog::Accepted;
    m_credentialDialogOpen = false;
    return ok;
}

void TMainForm::BuildHostMenu()
{
    if (!m_settings)
        return;
    m_menu.HostsMenu->clear();
    const QStringList entries = m_settings->ReadSection(QStringLiteral("HOSTS"));
    // With one entry or none, the Hosts item has no submenu, and HostsClick then connects straight
    // away.
    if (entries.size() > 1) {
        for (const QString &entry : entries) {
            QAction *item = m_menu.HostsMenu->addAction(entry);
            // Each item captures its own entry name by value, so it still selects that name after
            // the list goes out of scope.
            connect(item, &QAction::triggered, this, [this, entry] { Guarded([this, entry] { SelectHost(entry); }); });
        }
        m_menu.Hosts->setMenu(m_menu.HostsMenu);
    } else {
        m_menu.Hosts->setMenu(nullptr);
    }
    UpgradeStoredCredentials(*m_settings);
    ApplyDialogTexts();
}

void TMainForm::HostsClick()
{
    if (!m_menu.Hosts->menu())
        ConnectToHostLater();
}

void TMainForm::SelectHost(const QString &entryName)
{
    if (!m_settings)
        return;
    const std::optional<CurrentHost> target = SelectHostTarget(*m_settings, entryName);
    if (!target)
        return;
    m_host = *target;
    // The credentials are reset before copying user, password and domain, so the previous host's
    // hint and save choice do not carry over.
    m_hostCredentials = {};
    m_hostCredentials.user = m_host.credentials.user;
    m_hostCredentials.password = m_host.credentials.password;
    m_hostCredentials.domain = m_host.credentials.domain;
    m_reconnectPending = true;
    // When connected, only the disconnect is started here, with m_reconnectPending set. When not
    // connected, the connection is scheduled on the next event-loop turn.
    if (linkConnected())
        m_socket->disconnectFromHost();
    else
        ConnectToHostLater();
}

bool TMainForm::ConnectScriptHost(const QString &entryName)
{
    // An unknown entry is refused before StartupAction changes, so a failed call leaves the
    // startup step as it was.
    if (!m_settings || !SelectHostTarget(*m_settings, entryName))
        return false;
    StartupAction = saScriptStep;
    SelectHost(entryName);
    return true;
}

void TMainForm::CloseProgram()
{
    // The close is queued, so it runs after the caller has returned rather than inside the
    // caller's call.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::DisconnectClick()
{
    // Clears any reconnect that SelectHost requested before disconnecting.
    m_reconnectPending = false;
    if (linkConnected())
        m_socket->disconnectFromHost();
}

CredentialParts TMainForm::LoginCredentials() const
{
    if (!m_hostCredentials.user.isEmpty())
        return m_hostCredentials.parts();
    // The host's own credentials are used if a user is set. For the default entry the program-wide
    // ones are used; any other entry gets empty parts.
    return m_host.entryName == DefaultHostEntry ? m_programCredentials.parts() : CredentialParts();
}

void TMainForm::SendServerLogin()
{
    linkWrite(LoginText(LoginCredentials(), ProgramFolder::executableName()));
}

void TMainForm::credentialRequest(const QString &hint)
{
    if (m_credentialDialogOpen || !m_domainPWDlg)
        return;
    m_hostCredentials.hint = hint;
    m_domainPWDlg->Prepare(LoginCredentials(), m_hostCredentials.save, hint,
                           QStringLiteral("%1:%2").arg(m_host.hostText).arg(m_host.port), m_programCredentials.save);
    // Cancelling the dialog closes all child windows and disconnects with no reconnect pending.
    if (!RunCredentialDialog()) {
        WindowAlleSchliessenClick();
        DisconnectClick();
        return;
    }
    const CredentialParts entered = m_domainPWDlg->Entered();
    m_hostCredentials.user = entered.user;
    m_hostCredentials.password = entered.password;
    m_hostCredentials.domain = entered.domain;
    m_hostCredentials.save = m_domainPWDlg->SaveChosen();
    if (m_hostCredentials.save)
        StoreHostCredentials();
    SendServerLogin();
}

void TMainForm::StoreHostCredentials()
{
    if (!m_settings)
        return;
    // Stored only in the protected form; when that cannot be made, nothing is stored and the
    // operator is told, rather than the choice to save looking done.
    bool stored = false;
    if (m_host.entryName != DefaultHostEntry) {
        // For a named entry the value is written as host;port;protected text. If protection fails,
        // nothing is written.
        if (const std::optional<QString> text = ProtectCredential(JoinCredentials(m_hostCredentials.parts())))
            stored = m_settings->WriteString(QStringLiteral("HOSTS"), m_host.entryName,
                                             QStringLiteral("%1;%2;%3").arg(m_host.hostText).arg(m_host.port).arg(*text));
    } else {
        const std::pair<const char *, std::optional<QString>> keys[] = {
            {"AUTHUSER", ProtectCredential(m_hostCredentials.user)},
            {"AUTHPASS", ProtectCredential(m_hostCredentials.password)},
            {"AUTHDOMAIN", ProtectCredential(m_hostCredentials.domain)}};
        // For the default entry, all three parts must protect before any part is written, and the
        // && chain stops writing at the first write that fails.
        stored = std::all_of(std::begin(keys), std::end(keys), [](const auto &key) { return key.second.has_value(); });
        for (const auto &[key, text] : keys)
            stored = stored && m_settings->WriteString(ProgramSection, QLatin1String(key), *text);
    }
    if (!stored)
        SetStatusText(QStringLiteral("ERROR: Cannot write %1").arg(SettingsFileName));
}
