#pragma once
// The main window's hosts: the host the client connects to, the host menu with the host and
// host-list dialogs, and the credentials of the server login.

#include "Credentials.h"
#include "HostEntries.h"

#include <QObject>
#include <functional>

class IniFile;
class QWidget;
class TDomainPWDlg;
class THost;
class THostlist;
struct MainMenuItems;

inline const QString DefaultHostEntry = QStringLiteral("Default");   // the host of PROGRAMM

class HostSelection : public QObject
{
    Q_OBJECT

public:
    // What it asks of the main window.
    struct Hooks
    {
        std::function<void(const std::function<void()> &)> guarded;   // a handler's error goes to the status bar
        std::function<bool()> linkConnected;
        std::function<bool()> commandsEnabled;      // the menu's commands are on
        std::function<void()> connectLater;         // a connection attempt on the next turn
        std::function<void()> disconnect;
        std::function<void(const QByteArray &)> write;   // to the server
        std::function<void()> closeWindows;         // of a refused login
        std::function<void(const QString &)> showError;
    };

    // The dialogs are children of mainWindow; the menu's host items get their handlers.
    HostSelection(QWidget *mainWindow, MainMenuItems &menu, Hooks hooks);

    // The host, port and program credentials of PROGRAMM; the dialogs work on the same file
    // until it is set to nullptr.
    void ReadSettings(IniFile &settings);
    void SetSettings(IniFile *settings);

    const CurrentHost &Current() const { return m_host; }
    void BuildHostMenu();
    void ApplyTexts();
    // Switches to a host entry of HOSTS: the connection closes and opens to it. False for an
    // entry it ignores.
    bool SelectHost(const QString &entryName);
    void Disconnect();
    // After a disconnect: whether the selected host waits for its connection.
    bool TakeReconnect();

    void SendServerLogin();
    // The server asks for credentials: the credential dialog, then the login again.
    void CredentialRequest(const QString &hint);

private:
    void HostsClick();
    bool RunCredentialDialog();
    CredentialParts LoginCredentials() const;
    void StoreHostCredentials();

    MainMenuItems &m_menu;
    Hooks m_hooks;
    IniFile *m_settings = nullptr;
    CurrentHost m_host;
    authtyp m_programCredentials;
    authtyp m_hostCredentials;          // of the current host, or the operator's last entries
    bool m_credentialDialogOpen = false;
    bool m_reconnectPending = false;
    TDomainPWDlg *m_domainPWDlg;
    THost *m_hostDlg;
    THostlist *m_hostListDlg;
};
