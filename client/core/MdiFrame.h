#pragma once
// The client's main window: an MDI frame that owns the settings file, the log, the server session
// and the status bar, and offers the child windows their operations.

#include "ChildHost.h"
#include "ClientSettings.h"
#include "Credentials.h"
#include "HostEntries.h"
#include "LogFile.h"
#include "ServerSession.h"

#include <QAbstractSocket>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class Desktop;
class IniFile;
class QFileDialog;
class QIcon;
class TAbfrDlgAbout;
class TAbfrDlgCopy;
class TTermForm;
class TAbfrDlgKonfi;
class TAbfrHelp;
class TDomainPWDlg;
class THost;
class THostlist;
class QComboBox;
class QLabel;
class QMenu;
class QMdiArea;
class QTcpSocket;
class QTimer;

// What the start-up action runs besides the desktop load; the transfer window fills these in.
struct StartupHooks
{
    std::function<void(const QString &script)> runScript;   // 10 and 11: a transfer window runs the script
    std::function<QObject *()> transferWindow;              // 100: the running transfer window, if any
};

inline const QString DefaultHostEntry = QStringLiteral("Default");   // the host of PROGRAMM

class TMainForm : public QMainWindow, public ChildHost, private SessionLink
{
    Q_OBJECT

public:
    static constexpr int MainHelpContext = 10;
    // A picture of the image list by its index; an empty icon where there is none.
    static QIcon Image(int index);
    enum StatusPanel { spConnection, spError, spCommand, spTimes, spHelp, StatusPanelCount };

    explicit TMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Operations of the child windows.
    void QueueChildCommand(int32_t key, const QString &text, uint8_t flag) override;
    void QueueOneWayCommand(const QString &text) override;
    void QueueCommand(int32_t key, const QString &text, uint8_t flag);
    void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs) override;
    void CancelPeriodicCommand(int32_t key) override;
    void RequestHelpText(const QString &topic) override;
    void LogChildEvent(const QString &window, const QString &event) override;
    QString IniReadString(const QString &section, const QString &key, const QString &def) const override;
    void IniWriteString(const QString &section, const QString &key, const QString &value) override;
    void IniEraseSection(const QString &section) override;
    // The settings file, for the window sections; nullptr once the main window has closed.
    IniFile *Settings() const override { return m_settings.get(); }
    void AbortTransfer() override;
    void OpenServerSettings();

    void WriteLog(const QString &text);
    void SetStatusText(const QString &text);
    QString StatusText(StatusPanel panel) const;
    void RunStartupAction();
    void RestoreMainWindow();
    // Opens the help file of the language at a topic (a context number or a name); 0 or empty: contents.
    void ShowHelp(int context);
    void ShowHelp(const QString &topic);
    void HelpRequested(QWidget *focus);     // F1: the help context of the focused control or its window
    void SendServerLogin();
    void ApplyLanguageTexts();
    void ApplyDialogTexts();
    void EnableCommands(bool value);
    void UpdateMenuItems();
    void ShowCaretPosition(int line, int column, int length);
    void BuildHostMenu();
    void SelectHost(const QString &entryName);
    void Oberflchespeichen1Click();
    void Oberflcheladen1Click();
    void TerminalOpenClick();
    // The window creators: window classes register their factories here.
    Desktop *DesktopWindows() const { return m_desktop.get(); }
    // The dialogs the station windows share.
    TAbfrDlgCopy *AbfrDlgCopy() const { return m_abfrDlgCopy; }
    TAbfrDlgKonfi *AbfrDlgKonfi() const { return m_abfrDlgKonfi; }

    // Menu items and tool buttons, named as the design names them.
    struct MenuItems
    {
        QAction *Programm1, *ServerSettings, *OberflcheLoad1, *OberflcheSave1, *Hosts, *Disconnect, *HostList,
            *Sprache1, *DruckerSetup1, *Beenden1;
        std::array<QAction *, 4> Languages;   // Deutsch1, Englisch1, Italienisch1, Portugiesisch1
        QMenu *HostsMenu;
        QAction *Terminal1, *TerminalNew, *TerminalOpen;
        QAction *Konfigurieren, *Login, *DatumUhrzeit, *AllParameter, *Kanal, *Relais, *Zaehler, *Befehlstransfer,
            *Virtuell, *Optimierung;
        QAction *Anzeige, *Panel, *LAN, *Schreiber, *Archiv;
        QAction *Window1, *WindowCascadeItem, *WindowArrangeItem, *WindowMinimizeItem, *WindowAlleSchliessen;
        QAction *Help1, *HelpIndex, *HelpErsteSchritte, *HelpHilfebenutzen, *HelpInfo;
        QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton6, *ToolButton7, *ToolButton8,
            *ToolButton9, *ToolButton10, *ToolButton12, *ToolButton13;
        QComboBox *FontSize;
    };
    const MenuItems &Menu() const { return m_menu; }
    QMdiArea *MdiArea() const { return m_mdiArea; }
    const ServerSession &Session() const { return m_session; }
    const CurrentHost &Host() const { return m_host; }

    StartupHooks Hooks;
    QString SettingsFolder;
    QString SettingsFileName;
    QString LogFileName;
    QString ScriptFileName;
    int StartupAction = saNone;
    bool Closing = false;
    bool Connected = false;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormClose();
    void CreateStatusBar();
    void CreateDesktop();
    void CreateDialogs();
    void CreateMenus();
    void CreateToolBar();
    QAction *AddItem(QMenu *menu, void (TMainForm::*handler)());
    QAction *AddCreator(QMenu *menu, int kind);
    void CreateChild(int kind);
    TTermForm *NewTerminal();
    TTermForm *ActiveTerminal() const;
    void MergeChildMenus();
    void LanguageClick(TLanguage language);
    void DruckerSetup1Click();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void WindowAlleSchliessenClick();
    void HostsClick();
    void DisconnectClick();
    void CreateHostDialogs();
    bool RunCredentialDialog();
    CredentialParts LoginCredentials() const;
    void StoreHostCredentials();
    void ReadProgramSettings();
    void RegisterDisplayFont();
    void SetConnectionPanel(const QString &text, int bevel);
    void PumpCommandQueue();
    void Timer1Timer();
    void ConnectToHost();
    void SocketConnect();
    void SocketDisconnect();
    void SocketError(QAbstractSocket::SocketError error);
    void SocketRead();
    void Guarded(const std::function<void()> &handler);   // no exception leaves an event handler

    // SessionLink
    bool linkConnected() const override;
    void linkWrite(const QByteArray &bytes) override;
    void postSendNext() override;
    void writeLog(const QString &line) override { WriteLog(line); }
    void showCommand(const QString &text) override;
    void credentialRequest(const QString &hint) override;

    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<Desktop> m_desktop;     // holds on to the settings: released before them
    MenuItems m_menu{};
    LogFile m_log;
    ServerSession m_session;
    CurrentHost m_host;
    authtyp m_programCredentials;
    authtyp m_hostCredentials;          // of the current host, or the operator's last entries
    bool m_credentialDialogOpen = false;
    TDomainPWDlg *m_domainPWDlg = nullptr;
    THost *m_hostDlg = nullptr;
    THostlist *m_hostListDlg = nullptr;
    TAbfrDlgAbout *m_aboutDlg = nullptr;
    TAbfrDlgCopy *m_abfrDlgCopy = nullptr;
    QFileDialog *m_openDialog = nullptr;
    TAbfrDlgKonfi *m_abfrDlgKonfi = nullptr;
    QPointer<TAbfrHelp> m_helpWindow;
    bool m_reconnectPending = false;
    bool m_readInProgress = false;
    int m_displayFont = -1;
    QString m_peerText;                 // "address:port" of the connection, for the disconnect line
    QMdiArea *m_mdiArea = nullptr;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    std::array<QLabel *, StatusPanelCount> m_panels{};
};

// The program's main window, for the child windows; nullptr before it exists and after it is gone.
TMainForm *MainForm();
