/*
 * Owns the credential, host and host-list dialogs and steers the choice of server and the login.
 * ReadSettings loads the program credentials and the current host from the program section;
 * SelectHost switches to a HOSTS entry and marks a reconnect that TakeReconnect hands to the main
 * window once. When the server asks, CredentialRequest shows the credential dialog, may store the
 * answer, and SendServerLogin writes the login line made from LoginCredentials. Menu work runs
 * through the guarded hook, and the methods that use m_settings return early while it is null.
 */
#include "HostSelection.h"

#include "ClientSettings.h"
#include "ClientTexts.h"
#include "ImageList.h"
#include "IniFile.h"
#include "MainMenus.h"
#include "ProgramFolder.h"
#include "SysFkts.h"
#include "domainpw.h"
#include "host.h"
#include "hosts.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

HostSelection::HostSelection(QWidget *mainWindow, MainMenuItems &menu, Hooks hooks)
    : QObject(mainWindow), m_menu(menu), m_hooks(std::move(hooks)), m_domainPWDlg(new TDomainPWDlg(mainWindow)),
      m_hostDlg(new THost(mainWindow)), m_hostListDlg(new THostlist(m_hostDlg, mainWindow))
{
    // The host list may have changed entries when it closes, so the menu is rebuilt then.
    connect(m_hostListDlg, &THostlist::closedList, this, [this] { m_hooks.guarded([this] { BuildHostMenu(); }); });
    connect(m_menu.HostList, &QAction::triggered, m_hostListDlg, &QWidget::show);
    connect(m_menu.Hosts, &QAction::triggered, this, [this] { m_hooks.guarded([this] { HostsClick(); }); });
    connect(m_menu.Disconnect, &QAction::triggered, this, [this] { m_hooks.guarded([this] { Disconnect(); }); });
    m_hostDlg->askCredentials = [this](const QString &hint, const CredentialParts &preset) -> std::optional<CredentialParts> {
        // The entry's own credentials only; saving is the entry dialog's business.
        m_domainPWDlg->Prepare(preset, false, hint, QString(), false);
        if (!RunCredentialDialog())
            return std::nullopt;
        return m_domainPWDlg->Entered();
    };
}

void HostSelection::ReadSettings(IniFile &settings)
{
    SetSettings(&settings);
    auto read = [&settings](const char *key, const QString &def) {
        return settings.ReadString(ProgramSection, QLatin1String(key), def);
    };
    m_programCredentials.save = settings.ReadBool(ProgramSection, "AUTHSAVE", false);
    m_programCredentials.coder = settings.ReadBool(ProgramSection, "AUTHCODER", true);
    // Whether AUTHUSER holds any text is taken before the upgrade and goes with TCPIPPORT into the
    // port and mode.
    const bool hasAuthUser = !read("AUTHUSER", QString()).isEmpty();
    UpgradeStoredCredentials(settings);   // stored credentials are always kept protected
    // A value that cannot be read gives an empty text; an empty user then falls back to the system
    // user name.
    auto credential = [&](const char *key) { return ReadCredential(read(key, QString())).value_or(QString()); };
    m_programCredentials.user = credential("AUTHUSER");
    if (m_programCredentials.user.isEmpty())
        m_programCredentials.user = WindowsUserName();
    m_programCredentials.password = credential("AUTHPASS");
    m_programCredentials.domain = credential("AUTHDOMAIN");

    m_host.setHost(read("HOST", QString()));
    const PortSetting port = ParsePortSetting(read("TCPIPPORT", QString::number(DefaultPort)), hasAuthUser);
    m_host.port = port.port;
    m_host.mode = ConnectionMode(port.mode);
}

void HostSelection::SetSettings(IniFile *settings)
{
    m_settings = settings;
    // The dialogs are hidden before they receive a null settings pointer.
    if (!settings) {
        // The dialogs are windows of their own and may outlive the settings.
        m_hostListDlg->hide();
        m_hostDlg->hide();
    }
    m_hostDlg->setSettings(settings);
    m_hostListDlg->setSettings(settings);
    if (!settings)
        m_reconnectPending = false;
}

bool HostSelection::RunCredentialDialog()
{
    // The flag lets CredentialRequest turn away a second request while the modal dialog runs.
    m_credentialDialogOpen = true;
    const bool ok = m_domainPWDlg->exec() == QDialog::Accepted;
    m_credentialDialogOpen = false;
    return ok;
}

void HostSelection::BuildHostMenu()
{
    if (!m_settings)
        return;
    m_menu.HostsMenu->clear();
    const QStringList entries = m_settings->ReadSection(QStringLiteral("HOSTS"));
    // The submenu exists only with two or more entries; with one or none the Hosts action has no
    // menu and a click connects instead.
    if (entries.size() > 1) {
        for (const QString &entry : entries) {
            QAction *item = m_menu.HostsMenu->addAction(entry);
            connect(item, &QAction::triggered, this, [this, entry] { m_hooks.guarded([this, entry] { SelectHost(entry); }); });
        }
        m_menu.Hosts->setMenu(m_menu.HostsMenu);
    } else {
        m_menu.Hosts->setMenu(nullptr);
    }
    // Upgrading on each rebuild also protects entries that were added through the host list.
    UpgradeStoredCredentials(*m_settings);
    ApplyTexts();
}

void HostSelection::ApplyTexts()
{
    m_domainPWDlg->ApplyTexts();
    m_hostListDlg->ApplyTexts();
    m_hostDlg->ApplyTexts();
    LangMenuItem(m_menu.Disconnect, m_hooks.commandsEnabled(), ImageListIcon(71), 2702, 170);
    LangMenuItem(m_menu.HostList, m_settings && m_settings->SectionExists(QStringLiteral("HOSTS")), ImageListIcon(10), 2703, 180);
    // The Hosts text is 2705 with a submenu of more than one item, else 2704.
    LangMenuItem(m_menu.Hosts, true, ImageListIcon(70), m_menu.HostsMenu->actions().size() > 1 ? 2705 : 2704, 160);
}

void HostSelection::HostsClick()
{
    if (!m_menu.Hosts->menu())
        m_hooks.connectLater();
}

bool HostSelection::SelectHost(const QString &entryName)
{
    if (!m_settings)
        return false;
    const std::optional<CurrentHost> target = SelectHostTarget(*m_settings, entryName);
    if (!target)
        return false;
    m_host = *target;
    // The old host's save choice and hint are cleared before the new entry's credentials are
    // copied in.
    m_hostCredentials = {};
    m_hostCredentials.user = m_host.credentials.user;
    m_hostCredentials.password = m_host.credentials.password;
    m_hostCredentials.domain = m_host.credentials.domain;
    m_reconnectPending = true;
    // A live link is dropped, and the pending reconnect then opens the new host; without a link
    // the connection starts later.
    if (m_hooks.linkConnected())
        m_hooks.disconnect();
    else
        m_hooks.connectLater();
    return true;
}

void HostSelection::Disconnect()
{
    m_reconnectPending = false;
    if (m_hooks.linkConnected())
        m_hooks.disconnect();
}

bool HostSelection::TakeReconnect()
{
    return std::exchange(m_reconnectPending, false);
}

CredentialParts HostSelection::LoginCredentials() const
{
    // Credentials entered or taken from the entry win when they name a user; otherwise only the
    // default entry falls back to the program credentials, and any other entry logs in with empty
    // parts.
    if (!m_hostCredentials.user.isEmpty())
        return m_hostCredentials.parts();
    return m_host.entryName == DefaultHostEntry ? m_programCredentials.parts() : CredentialParts();
}

void HostSelection::SendServerLogin()
{
    m_hooks.write(LoginText(LoginCredentials(), ProgramFolder::executableName()));
}

void HostSelection::CredentialRequest(const QString &hint)
{
    if (m_credentialDialogOpen)
        return;
    m_hostCredentials.hint = hint;
    m_domainPWDlg->Prepare(LoginCredentials(), m_hostCredentials.save, hint,
                           QStringLiteral("%1:%2").arg(m_host.hostText).arg(m_host.port), m_programCredentials.save);
    // Cancel closes the windows and disconnects, which also drops a pending reconnect.
    if (!RunCredentialDialog()) {
        m_hooks.closeWindows();
        Disconnect();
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

void HostSelection::StoreHostCredentials()
{
    if (!m_settings)
        return;
    // Stored only in the protected form; when that cannot be made, nothing is stored and the
    // operator is told, rather than the choice to save looking done.
    bool stored = false;
    // A named entry keeps one value "host;port;protected", e.g. "srv;1700;" followed by the
    // protected text; the default entry keeps three program keys.
    if (m_host.entryName != DefaultHostEntry) {
        if (const std::optional<QString> text = ProtectCredential(JoinCredentials(m_hostCredentials.parts())))
            stored = m_settings->WriteString(QStringLiteral("HOSTS"), m_host.entryName,
                                             QStringLiteral("%1;%2;%3").arg(m_host.hostText).arg(m_host.port).arg(*text));
    } else {
        const std::pair<const char *, std::optional<QString>> keys[] = {
            {"AUTHUSER", ProtectCredential(m_hostCredentials.user)},
            {"AUTHPASS", ProtectCredential(m_hostCredentials.password)},
            {"AUTHDOMAIN", ProtectCredential(m_hostCredentials.domain)}};
        // All three are protected before any write, so a failure writes nothing; the && stops at
        // the first write that fails.
        stored = std::all_of(std::begin(keys), std::end(keys), [](const auto &key) { return key.second.has_value(); });
        for (const auto &[key, text] : keys)
            stored = stored && m_settings->WriteString(ProgramSection, QLatin1String(key), *text);
    }
    if (!stored)
        m_hooks.showError(QStringLiteral("ERROR: Cannot write %1").arg(m_settings->FileName()));
}
