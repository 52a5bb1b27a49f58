#pragma once
// The client's main window: an MDI frame that owns the settings file, the log, the server session
// and the status bar, and offers the child windows their operations.

#include "ClientSettings.h"
#include "Credentials.h"
#include "HostEntries.h"
#include "LogFile.h"
#include "ServerSession.h"

#include <QAbstractSocket>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class IniFile;
class QLabel;
class QMdiArea;
class QTcpSocket;
class QTimer;

// What the start-up action runs; the desktop and transfer windows fill these in.
struct StartupHooks
{
    std::function<void()> loadDesktop;                      // StartupAction 1 and 11
    std::function<void(const QString &script)> runScript;   // 10 and 11: a transfer window runs the script
    std::function<QObject *()> transferWindow;              // 100: the running transfer window, if any
};

class TMainForm : public QMainWindow, private SessionLink
{
    Q_OBJECT

public:
    enum StatusPanel { spConnection, spError, spCommand, spTimes, spHelp, StatusPanelCount };

    explicit TMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Operations of the child windows.
    void QueueChildCommand(int32_t key, const QString &text, uint8_t flag);
    void QueueOneWayCommand(const QString &text);
    void QueueCommand(int32_t key, const QString &text, uint8_t flag);
    void QueuePeriodicCommand(int32_t key, const QString &text, int32_t periodMs);
    void CancelPeriodicCommand(int32_t key);
    void LogChildEvent(const QString &window, const QString &event);
    QString IniReadString(const QString &section, const QString &key, const QString &def) const;
    void IniWriteString(const QString &section, const QString &key, const QString &value);
    void IniEraseSection(const QString &section);
    void AbortTransfer();
    void OpenServerSettings();

    void WriteLog(const QString &text);
    void SetStatusText(const QString &text);
    QString StatusText(StatusPanel panel) const;
    void RunStartupAction();
    void RestoreMainWindow();
    void SendServerLogin();
    QMdiArea *MdiArea() const { return m_mdiArea; }
    const ServerSession &Session() const { return m_session; }
    const CurrentHost &Host() const { return m_host; }

    StartupHooks Hooks;
    QString SettingsFolder;
    QString SettingsFileName;
    QString LogFileName;
    QString ScriptFileName;
    int StartupAction = saNone;
    TLanguage Language = laGer;
    bool Closing = false;
    bool Connected = false;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormClose();
    void CreateStatusBar();
    void ReadProgramSettings();
    void RegisterDisplayFont();
    void SetConnectionPanel(const QString &text, int bevel);
    void PumpCommandQueue();
    void Timer1Timer();
    void ConnectToHost();
    bool StartLanServer();
    void SocketConnect();
    void SocketDisconnect();
    void SocketError(QAbstractSocket::SocketError error);
    void SocketRead();
    template <typename Handler> void Guarded(Handler &&handler);

    // SessionLink
    bool linkConnected() const override;
    void linkWrite(const QByteArray &bytes) override;
    void postSendNext() override;
    void writeLog(const QString &line) override { WriteLog(line); }
    void showCommand(const QString &text) override;
    void credentialRequest(const QString &hint) override;

    std::unique_ptr<IniFile> m_settings;
    LogFile m_log;
    ServerSession m_session;
    CurrentHost m_host;
    authtyp m_programCredentials;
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
