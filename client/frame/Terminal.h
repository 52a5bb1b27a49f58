#pragma once
// Terminal window: the operator types station commands into the memo, Enter sends the caret line
// (or every selected line) and the station's reply lines are appended.

#include "ChildForm.h"

#include <cstdint>
#include <functional>
#include <vector>

class MemoDocument;
class QAction;
class QFileDialog;
class QMenu;
class QPlainTextEdit;
class QPrinter;

inline constexpr WindowKind wkTerm{1, "Term"};

class TTermForm : public TChildForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 200;

    explicit TTermForm(ChildHost &host);

signals:
    // The main window shows the caret position and opens terminals.
    void caretPositionChanged(int line, int column, int length);
    void newTerminalRequested();
    void openTerminalRequested();
    // How far a long load or replace has come, for the status bar; empty at its end.
    void progressChanged(const QString &text);

public:
    // Loads a terminal text; an error is shown and leaves the memo as it was. A large text comes
    // in parts after the return, the window's commands off meanwhile; Esc cancels and closes the window.
    bool Open(const QString &fileName);
    // Window section "Term<number>": position and station.
    WindowKind Kind() const override { return wkTerm; }
    void RestoreState(int number) override;
    void SaveState(int number) const override;

    uint8_t TermStation = 0;
    QString TermFileName;

    QPlainTextEdit *Memo1;
    QMenu *File1;
    QMenu *Edit1;
    QFileDialog *SaveFileDialog;

    void ApplyLanguageTexts();
    void SendTerminalLines();
    void StartInputLine();
    void SetEditItems();
    void New1Click();
    void Open1Click();
    void Close1Click();
    void Save1Click();
    void SaveAs1Click();
    void Print1Click();
    void PrintTo(QPrinter &printer);
    void Blocksenden1Click();
    void bertragungabbrechen1Click();
    void Font1Click();
    void Suche1Click();
    void Ersetze1Click();
    void Delete();

protected:
    void WMStationReply(const QStringList &reply) override;
    void WMStationTimeout() override;
    void ShowHandlerError(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowCaret();
    void ShowSearchResult(bool found, const QString &text);
    void ShowProgress(int percent);
    bool Loading = false;
    std::vector<std::function<void()>> m_afterWork;   // replies that came during long work
    bool ReplyInProgress = false;
    bool TermTimedOut = false;
    // Set from sending a line until its reply: what the operator types or pastes then starts a line of its
    // own at the end, so that it never joins the line in flight or the timeout text.
    bool InputOnNewLine = false;
    MemoDocument *m_document;

    QAction *New1, *Open1, *Close1, *Save1, *SaveAs1, *Print1;
    QAction *Rckgngig1, *Cut1, *Copy1, *Paste1, *Delete1, *Suche1, *Ersetze1, *SelectAll1;
    QAction *Blocksenden1, *bertragungabbrechen1, *Font1;
};
