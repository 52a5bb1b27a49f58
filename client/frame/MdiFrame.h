#pragma once
// The client's main window: an MDI frame that owns the settings file, the log, the server session
// and the status bar, holds its menus and its hosts, and offers the child windows their operations.

#include "ChildHost.h"
#include "ClientSettings.h"
#include "Desktop.h"
#include "HostSelection.h"
#include "LogFile.h"
#include "MainMenus.h"
#include "ServerSession.h"

#include <QAbstractSocket>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IniFile;
class QFileDialog;
class QMdiSubWindow;
class TAbfrDlgAbout;
class TTermForm;
class TAbfrHelp;
class QComboBox;
class QLabel;
class QMdiArea;
class QTcpSocket;
class QTimer;

// What the start-up action runs besides the desktop load; the transfer window fills these in.
struct StartupHooks
{
    std::function<void(const QString &script)> runScript;   // 10 and 11: a transfer window runs the script
    std::function<QObject *()> transferWindow;              // 100: the running transfer window, if any
};

class TMainForm : public QMainWindow, public ChildHost, private SessionLink
{
    Q_OBJECT

public:
    static constexpr int MainHelpContext = 10;
    enum StatusPanel { spConnection, spError, spCommand, spTimes, spHelp, StatusPanelCount };

    // catalog: the kinds of child window it creates (the program's is WindowCatalog()), whose
    // rows make its window items and buttons; those of rows without a factory stay disabled.
    explicit TMainForm(const QStringList &arguments, const std::vector<WindowKindEntry> &catalog = {},
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    // Operations of the child windows (ChildHost).
    void QueueChildCommand(int32_t key, const QString &text, uint8_t flag) override;
    void QueueOneWayCommand(const QString &text) override;
    void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs) override;
    void CancelPeriodicCommand(int32_t key) override;
    void RequestHelpText(const QString &topic) override;
    void LogChildEvent(const QString &window, const QString &event) override;
    QString IniReadString(const QString &section, const QString &key, const QString &def) const override;
    void IniWriteString(const QString &section, const QString &key, const QString &value) override;
    void IniEraseSection(const QString &section) override;
    IniFile *Settings() const override { return m_settings.get(); }
    void AbortTransfer() override;
    bool IsConnected() const override { return Connected; }
    bool ConnectScriptHost(const QString &entryName) override;
    void CloseProgram() override;

    void QueueCommand(int32_t key, const QString &text, uint8_t flag);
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
    void ApplyLanguageTexts();
    void ApplyDialogTexts();
    void EnableCommands(bool value);
    void ShowCaretPosition(int line, int column, int length);
    void BuildHostMenu() { m_hosts->BuildHostMenu(); }
    void SelectHost(const QString &entryName) { m_hosts->SelectHost(entryName); }
    void Oberflchespeichen1Click();
    void Oberflcheladen1Click();
    void TerminalOpenClick();
    // The window creators; nullptr once the main window has closed.
    Desktop *DesktopWindows() const { return m_desktop.get(); }

    using MenuItems = MainMenuItems;
    const MenuItems &Menu() const { return m_menus->Items(); }
    MainMenus &Menus() const { return *m_menus; }
    QMdiArea *MdiArea() const { return m_mdiArea; }
    const ServerSession &Session() const { return m_session; }
    const CurrentHost &Host() const { return m_hosts->Current(); }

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
    void FormCreate(const QStringList &arguments, const std::vector<WindowKindEntry> &catalog);
    void FormClose();
    void SettingsNotWritten();
    void CreateStatusBar();
    void CreateDesktop(const std::vector<WindowKindEntry> &catalog);
    void CreateDialogs();
    void CreateMenus(const std::vector<WindowKindEntry> &catalog);
    void CreateChild(int kind);
    void ConnectChild(QMdiSubWindow *window);
    TTermForm *NewTerminal();
    void LanguageClick(TLanguage language);
    void DruckerSetup1Click();
    void CreateHosts();
    void ReadProgramSettings();
    void RegisterDisplayFont();
    void SetConnectionPanel(const QString &text, int bevel);
    void PumpCommandQueue();
    void Timer1Timer();
    void ConnectToHost();
    void ConnectToHostLater();   // on the next turn of the event loop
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
    void credentialRequest(const QString &hint) override { m_hosts->CredentialRequest(hint); }

    std::unique_ptr<IniFile> m_settings;
    QString m_commandShown;   // status panel 2 without the wait
    std::unique_ptr<Desktop> m_desktop;     // holds on to the settings: released before them
    MainMenus *m_menus = nullptr;
    LogFile m_log;
    ServerSession m_session;
    HostSelection *m_hosts = nullptr;
    TAbfrDlgAbout *m_aboutDlg = nullptr;
    QFileDialog *m_openDialog = nullptr;
    QPointer<TAbfrHelp> m_helpWindow;
    bool m_readInProgress = false;
    int m_displayFont = -1;
    QString m_peerText;                 // "address:port" of the connection, for the disconnect line
    QMdiArea *m_mdiArea = nullptr;
    // Bounds that a window manager may still override with those from before a maximise.
    std::optional<QRect> m_restoredBounds;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    std::array<QLabel *, StatusPanelCount> m_panels{};
};
