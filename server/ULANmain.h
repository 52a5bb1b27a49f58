#pragma once
// The LAN server's main window: it owns the settings, the port, the TCP server, the request
// queue, the terminal memo and the log, and wires them together.

#include "About.h"
#include "BusTransfer.h"
#include "ClientConnections.h"
#include "IniFile.h"
#include "PasswordMask.h"
#include "RS232Modem.h"
#include "RequestQueue.h"
#include "SchnKonf.h"
#include "ServerLog.h"
#include "Search.h"
#include "ServerSettings.h"
#include "SysFkts.h"

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTextCursor;
class QTimer;

// "host address VER:library" for the start-up line "NAME: %s".
QString HostInfoText();
// The header line of a printed memo: "<caption> - <text> - dd.mm.yyyy hh:nn".
QString PrintHeaderText(const QString &caption, const QString &text, const QDateTime &when);
// The memo lines as printed: a blank line, the header, a blank line, then each line, all with
// ten blanks in front.
QStringList PrintedMemoLines(const QString &header, const QStringList &lines);

// The rate the baud search tries after index i: 1200 Bd to 115200 Bd round, 56000 Bd left out.
int NextBaudIndex(int i);
// The baud search's capture holds an answer of the station.
bool IsVersionAnswer(const QByteArray &capture);

constexpr int MaxMemoLines = 20000;
constexpr int ReopenIntervalMs = 3000;    // a lost line is tried again this often
constexpr int ServerLineState = 1;        // user state of the memo lines the server writes
constexpr int MaxMemoLineLength = 1024;   // longer station lines go on in the next memo line

class TULANForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TULANForm(QWidget *parent = nullptr);
    ~TULANForm() override;

    QPlainTextEdit *Memo1;
    std::array<QLabel *, 7> StatusPanels;
    QTimer *Timer1;
    QAction *Automatischbeenden1;
    QAction *ProtokollFile;
    QAction *ProtokollMemo;

    TRS232Modem RS232Modem1;
    ServerSettings Settings;

    quint16 ServerPort() const { return m_clients.ServerPort(); }
    int MaxClients() const { return m_clients.MaxClients(); }
    int QueueCount() const { return m_queue.Count(); }
    BusStatus Status() const { return m_transfer.Status(); }
    QString IniFileName() const { return m_ini.fileName(); }

    void LogMessage(const QString &text, bool toMemo) { m_log.Message(text, toMemo); }
    void QueueTerminalLine(const QByteArray &text);
    void SendTerminalInput();
    void CancelTransfer();
    void SendStationLine();
    void Timer1Timer();
    void Einstellungspeichern1Click();
    void Automatischbeenden1Click();
    void KonfigurierenClick();
    void Info1Click();
    void Autoabgleich1Click();
    // Terminal and edit menus.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FilePrint();
    void Lschen1Click();
    void Suchen1Click();
    void Ersetzen1Click();
    bool LoadMemo(const QString &fileName);
    bool SaveMemo(const QString &fileName);
    QString MemoFileName() const { return m_memoFile; }
    bool AdjustmentRunning() const { return m_adjusting; }
    void DialOrHangUp(const QString &number);
    void ShowCarrierState(TSignalStat state, bool withLog);
    // The hint of a control in either window, on both windows' hint panels.
    void ApplicationHint(const QString &hint);
    // Texts and language.
    void ApplyLanguage();
    void LanguageClick(TLanguage language);
    void InhaltClick();
    TFormSchnitt *FormSchnitt() const { return m_formSchnitt.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void CreateMenus();
    void OpenPort();
    void LogIniSection(const QString &section);
    void PostSendNext();
    void DispatchNextRequest();
    void DeliverReply(const ReplyChunk &chunk);
    void DeliverClientReply(const ReplyChunk &chunk);
    void DeliverTerminalReply(const ReplyChunk &chunk);
    void EchoToTerminal(const QByteArray &bytes);
    void InsertStationText(QTextCursor &cursor, const QString &text);
    void AddMemoLine(const QString &line);
    void ShowCaretPosition();
    void HandleRequest(quint64 id, const QString &peer, int mode, const QByteArray &text);
    void HandleControl(quint64 id, const QString &peer, char control);
    void HandleDisconnect(const QString &peer, int count);
    void BindModemEvents();
    bool QuerySaveMemo();
    void FindDialog1Find();
    void ReplaceDialog1Replace(bool all);
    void ShowFound(bool found, const QString &text);
    void AdjustmentStep();
    void LineLost(const QString &error);
    void ReopenLostLine();
    // Runs f on the main thread: the port's events come from its reader thread.
    void OnMainThread(std::function<void()> f);
    void CreateSettingsDialog();
    void ShowHelpStatus(const QString &missing);
    void SettingsDialogStatus(const QString &text);

    IniFile m_ini;
    ServerLog m_log;
    ClientConnections m_clients;
    RequestQueue m_queue;
    BusTransfer m_transfer;
    quint64 m_busConnection = 0;   // the client whose request is on the bus
    int64_t m_repliesSent = 0;
    bool m_addingReply = false;
    bool m_echoing = false;
    bool m_closed = false;
    bool m_adjusting = false;      // the automatic baud search runs
    int64_t m_adjustStart = 0;
    int m_baudIndex = 0;           // never reset: a new search goes on from the last rate
    int64_t m_lastRing = -1000000;
    int m_lostPort = 0;            // the port of a line that went away, while it is reopened
    int64_t m_reopenAt = 0;
    QString m_memoFile = "Untitled";
    PasswordFilter m_echoFilter;   // a station's echo of a login, in whatever pieces it comes
    QTimer *m_quietTimer;          // dispatch once the line is quiet after a given-up request
    TFindDialog *m_findDialog = nullptr;
    TFindDialog *m_replaceDialog = nullptr;
    TFormAbout *m_about = nullptr;
    std::unique_ptr<TFormSchnitt> m_formSchnitt;   // last: it works on the members above
};
