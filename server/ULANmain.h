#pragma once
// The LAN server's main window: menus, the terminal memo, the status panels and the dialogs,
// wired to the dispatcher that owns the data path (client connections, request queue, bus
// transfer, port and modem).

#include "About.h"
#include "BusDispatcher.h"
#include "IniFile.h"
#include "PasswordMask.h"
#include "SchnKonf.h"
#include "SysFkts.h"

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class MemoDocument;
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

constexpr int MaxMemoLines = 20000;
// User states of the memo lines the server wrote itself: its log lines, and the station's
// replies and output. Enter never sends them; a line the operator types in is the operator's.
constexpr int ServerLineState = 1;
constexpr int StationLineState = 2;
constexpr int MaxMemoLineLength = 1024;   // longer station lines go on in the next memo line
// The memo holds at most this many characters, the oldest lines going first; a memo file
// larger than this many bytes is not loaded.
constexpr int MaxMemoCharacters = 2 * 1024 * 1024;
constexpr int EchoDelayMs = 20;           // station output gathered before it goes in the memo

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

private:
    BusDispatcher m_dispatcher;   // first: the members below refer to its parts

public:
    TRS232Modem &RS232Modem1;
    const ServerSettings &Settings() const { return m_dispatcher.Settings(); }
    BusDispatcher &Dispatcher() { return m_dispatcher; }

    quint16 ServerPort() { return m_dispatcher.Clients().ServerPort(); }
    int MaxClients() { return m_dispatcher.Clients().MaxClients(); }
    int QueueCount() const { return m_dispatcher.QueueCount(); }
    BusStatus Status() const { return m_dispatcher.Status(); }
    QString IniFileName() const { return m_ini.FileName(); }

    void LogMessage(const QString &text, bool toMemo) { m_log.Message(text, toMemo); }
    void QueueTerminalLine(const QByteArray &text);
    void SendTerminalInput();
    void CancelTransfer();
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
    bool AdjustmentRunning() const { return m_dispatcher.AdjustmentRunning(); }
    void DialOrHangUp(const QString &number);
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
    void Closed();
    void CreateMenus();
    void LogIniSection(const QString &section);
    void DeliverTerminalReply(const QByteArray &reply, bool firstPart);
    void EchoToTerminal(const QByteArray &bytes);
    void InsertEcho();
    void InsertStationText(QTextCursor &cursor, const QString &text);
    void TrimMemo();
    void AddMemoLine(const QString &line);
    void MarkOperatorLines(int position, int added);
    void ShowCaretPosition();
    bool QuerySaveMemo();
    void ShowFound(bool found, const QString &text);
    void CreateSettingsDialog();
    void ShowHelpStatus(const QString &missing);
    void SettingsDialogStatus(const QString &text);

    IniFile m_ini;
    ServerLog &m_log;
    bool m_addingReply = false;
    bool m_echoing = false;
    bool m_closed = false;
    bool m_closeWaits = false;     // a close waits for the request on the bus
    bool m_closing = false;        // the dispatcher closes the port and the connections
    QString m_memoFile = "Untitled";
    EchoFrameFilter m_echoFrames;  // late reply frames shown without their envelope
    PasswordFilter m_echoFilter;   // a station's echo of a login, in whatever pieces it comes
    QString m_echo;                // station output not yet in the memo, its newest part
    QTimer *m_echoTimer = nullptr;
    MemoDocument *m_document;
    TFormAbout *m_about = nullptr;
    std::unique_ptr<TFormSchnitt> m_formSchnitt;   // last: it works on the members above
};
