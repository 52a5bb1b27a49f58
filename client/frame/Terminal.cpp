/*
 * Provides an MDI terminal window: a plain-text memo where Enter sends the current line, or each
 * selected line, as a child command through the host, and station replies and timeouts are
 * appended below. MemoDocument does file loading, saving, printing and searching, and reports its
 * progress through ShowProgress. While it is busy, replies and timeouts are held in m_afterWork
 * and replayed when progress reaches 100. InputOnNewLine is set after sending or a timeout, so the
 * next typed or pasted text starts on a fresh line at the end of the memo. The constructor builds
 * the menus, and ApplyLanguageTexts fills in their texts, icons and help contexts.
 */
#include "Terminal.h"

#include "ChildHost.h"
#include "ClientTexts.h"
#include "ImageList.h"
#include "IniFile.h"
#include "MemoDocument.h"
#include "OXAunit.h"
#include "StationIdent.h"
#include "SysFkts.h"
#include "TerminalText.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTime>

#include <algorithm>
#include <utility>

namespace {
constexpr int CaptionId = 900;
constexpr int MemoHintId = 901;
constexpr int NotFoundId = 904;
constexpr int AbortedId = 905;   // "%s" time
constexpr int WindowImage = 6;
// A new window shows this many columns and lines of the memo's font, as far as the area allows.
constexpr int StartColumns = 80;
constexpr int StartLines = 24;

// The memo: pasted or dropped text, however it comes, is input like typed text.
class TermMemo : public QPlainTextEdit
{
public:
    explicit TermMemo(TTermForm *form) : QPlainTextEdit(form), m_form(form) {}

protected:
    // A paste or drop first moves to a fresh input line when a reply or timeout has ended the
    // previous input.
    void insertFromMimeData(const QMimeData *source) override
    {
        m_form->StartInputLine();
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    TTermForm *m_form;
};
}

TTermForm::TTermForm(ChildHost &host) : TChildForm(host)
{
    setProperty(HelpContextProperty, HelpContext);
    setWindowIcon(ImageListIcon(WindowImage));
    Memo1 = new TermMemo(this);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    Memo1->setFont(font);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(QStringLiteral(" "));
    // The filter routes the memo's key presses through eventFilter, where Enter is turned into
    // sending.
    Memo1->installEventFilter(this);
    Memo1->setContentsMargins(3, 2, 3, 2);
    setWidget(Memo1);
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TTermForm::ShowCaret);
    // MemoDocument receives the caption text and the file open and save handlers; the callbacks
    // below report its errors, search results and progress back to this window.
    m_document = new MemoDocument(this, Memo1, CaptionText, OpenTerminalFile, SaveTerminalFile);
    m_document->IsOemFile = IsOemTextFile;
    m_document->ShowFileError = [this](const QString &error) { QMessageBox::critical(this, windowTitle(), error); };
    m_document->ShowSearchResult = [this](bool found, const QString &text) { ShowSearchResult(found, text); };
    m_document->ShowProgress = [this](int percent) { ShowProgress(percent); };
    m_document->LoadBroken = [this] { close(); };   // as a cancelled load: no part of a file is kept

    SaveFileDialog = new QFileDialog(this);
    SaveFileDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveFileDialog->setOption(QFileDialog::DontUseNativeDialog);
    CloseCompletionWithDialog(SaveFileDialog);

    // Each action is also added to the window itself, so its shortcut works anywhere in the window
    // and the loop in eventFilter finds it. Its text stays empty until ApplyLanguageTexts runs.
    auto item = [this](QMenu *menu, auto handler, QKeySequence shortcut) {
        QAction *action = menu->addAction(QString());
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    File1 = new QMenu(this);
    New1 = item(File1, &TTermForm::New1Click, {});
    Open1 = item(File1, &TTermForm::Open1Click, {});
    Close1 = item(File1, &TTermForm::Close1Click, {});
    File1->addSeparator();
    Save1 = item(File1, &TTermForm::Save1Click, {});
    SaveAs1 = item(File1, &TTermForm::SaveAs1Click, {});
    File1->addSeparator();
    Print1 = item(File1, &TTermForm::Print1Click, {});
    Edit1 = new QMenu(this);
    // Cut, Copy and Paste are enabled anew each time the Edit menu opens.
    connect(Edit1, &QMenu::aboutToShow, this, &TTermForm::SetEditItems);
    Rckgngig1 = item(Edit1, [this] { m_document->Undo(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    Edit1->addSeparator();
    Cut1 = item(Edit1, [this] { Memo1->cut(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = item(Edit1, [this] { Memo1->copy(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item(Edit1, [this] { Memo1->paste(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    Delete1 = item(Edit1, &TTermForm::Delete, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Edit1->addSeparator();
    Suche1 = item(Edit1, &TTermForm::Suche1Click, QKeySequence(Qt::CTRL | Qt::Key_F));
    Ersetze1 = item(Edit1, &TTermForm::Ersetze1Click, QKeySequence(Qt::CTRL | Qt::Key_R));
    SelectAll1 = item(Edit1, [this] { Memo1->selectAll(); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    Edit1->addSeparator();
    Blocksenden1 = item(Edit1, &TTermForm::Blocksenden1Click, {});
    bertragungabbrechen1 = item(Edit1, &TTermForm::bertragungabbrechen1Click,
                                QKeySequence(Qt::ALT | Qt::Key_Backspace));
    Font1 = item(Edit1, &TTermForm::Font1Click, {});
    // Runs only after every action exists, because the table in ApplyLanguageTexts dereferences
    // all of them.
    ApplyLanguageTexts();
    const QFontMetrics metrics(Memo1->font());
    // Example: if '0' is 8 px wide and lines are 15 px apart, the text area is 640 by 360 and the
    // window 700 by 440.
    const QSize text(metrics.horizontalAdvance(QLatin1Char('0')) * StartColumns, metrics.lineSpacing() * StartLines);
    // Room for the memo's margins and scroll bars and the window's frame and title bar.
    resize(text + QSize(60, 80));
}

void TTermForm::showEvent(QShowEvent *event)
{
    // The position is corrected before the window is shown.
    KeepInsideArea(this);
    TChildForm::showEvent(event);
}

void TTermForm::ApplyLanguageTexts()
{
    // A window holding a file keeps the file name as its title when the language changes.
    if (TermFileName.isEmpty())
        setWindowTitle(CaptionText(CaptionId));
    Memo1->setToolTip(HintText(MemoHintId));
    struct ItemText { QAction *item; int text; int image; int helpContext; };
    // Each row gives LangMenuItem a text id, an image index and a help context for one menu or
    // item.
    const ItemText items[] = {
        {File1->menuAction(), 7, -1, 200}, {New1, 8, 6, 210},       {Open1, 9, 7, 220},
        {Close1, 10, -1, 230},             {Save1, 11, 8, 240},     {SaveAs1, 12, -1, 250},
        {Print1, 13, 14, 260},             {Edit1->menuAction(), 15, -1, 300},
        {Rckgngig1, 16, 3, 310},           {Cut1, 17, 0, 320},      {Copy1, 18, 1, 330},
        {Paste1, 19, 2, 340},              {Delete1, 20, 78, 350},  {Suche1, 21, 9, 360},
        {Ersetze1, 22, 13, 370},           {SelectAll1, 23, 35, 380}, {Blocksenden1, 24, 21, 390},
        {bertragungabbrechen1, 25, 5, 400}, {Font1, 26, 44, 410},
    };
    for (const ItemText &i : items)
        LangMenuItem(i.item, true, ImageListIcon(i.image), i.text, i.helpContext);
}

void TTermForm::RestoreState(int number)
{
    // Without settings, TermStation keeps its value.
    if (const IniFile *settings = Host().Settings())
        TermStation = RestoreWindowSection(*settings, wkTerm, number, this);
}

void TTermForm::SaveState(int number) const
{
    if (IniFile *settings = Host().Settings())
        SaveWindowSection(*settings, wkTerm, number, this, TermStation);
}

void TTermForm::SendTerminalLines()
{
    const QTextCursor cursor = Memo1->textCursor();
    // A selection is split into lines and each line is queued as its own command with flag 1;
    // without a selection, the cursor's line is sent. Handle() is the key, so the replies come
    // back to this window.
    const QStringList lines = cursor.hasSelection() ? SelectionLines(cursor.selectedText())
                                                    : QStringList{cursor.block().text()};
    for (const QString &line : lines)
        Host().QueueChildCommand(Handle(), line, 1);
    InputOnNewLine = true;
    SetScreenCursor(Qt::WaitCursor);   // until the reply or the timeout
}

void TTermForm::StartInputLine()
{
    // Does nothing unless a send or timeout has set the flag. Otherwise it adds an empty line at
    // the end unless the last line is already empty, puts the cursor there and clears the flag.
    if (!InputOnNewLine)
        return;
    QTextCursor end = Memo1->textCursor();
    end.movePosition(QTextCursor::End);
    if (!end.block().text().isEmpty())
        end.insertBlock();
    Memo1->setTextCursor(end);
    InputOnNewLine = false;
}

bool TTermForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Memo1 || event->type() != QEvent::KeyPress)
        return TChildForm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // While the document works, Return, Enter and Esc are consumed, so no newline is typed and
    // nothing is sent. Esc during a load also closes the window.
    if (m_document->Busy()) {
        // Esc ends the long work; a text loaded in part is not kept.
        if (key->key() == Qt::Key_Escape) {
            const bool loading = Loading;
            m_document->Cancel();
            if (loading)
                close();
        }
        return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
            || TChildForm::eventFilter(watched, event);
    }
    // Enter with no modifier other than the keypad sends and is consumed, so the memo never gets a
    // newline from Enter.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & ~Qt::KeypadModifier)) {
        SendTerminalLines();
        return true;
    }
    // Only printable text typed without Ctrl, Alt or Meta starts a new input line; shortcuts leave
    // the cursor where it is.
    if (!key->text().isEmpty() && key->text().at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        StartInputLine();
    // The window's shortcuts win over the memo's own key bindings (Ctrl+Del empties the memo).
    const QKeySequence pressed(key->keyCombination());
    for (QAction *action : actions())
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            action->trigger();
            return true;
        }
    return TChildForm::eventFilter(watched, event);
}

void TTermForm::ShowHandlerError(const QString &text)
{
    QMessageBox::critical(this, windowTitle(), text);
}

void TTermForm::WMStationReply(const QStringList &reply)
{
    if (m_document->Busy()) {   // after the text that is still coming in
        // The reply is captured by copy, because it is replayed after this call has returned.
        m_afterWork.push_back([this, reply] { WMStationReply(reply); });
        return;
    }
    // ReplyInProgress keeps ShowCaret from emitting for every appended line.
    ReplyInProgress = true;
    // Clearing TermTimedOut lets the next timeout print its line again.
    TermTimedOut = false;
    InputOnNewLine = false;
    SetScreenCursor(Qt::ArrowCursor);
    for (const QString &line : TerminalReplyLines(reply))
        Memo1->appendPlainText(line);
    Memo1->moveCursor(QTextCursor::End);
    ReplyInProgress = false;
}

void TTermForm::WMStationTimeout()
{
    if (m_document->Busy()) {
        m_afterWork.push_back([this] { WMStationTimeout(); });
        return;
    }
    SetScreenCursor(Qt::ArrowCursor);
    // The timeout line is printed once until a reply arrives, however many timeouts come before
    // it.
    if (!TermTimedOut)
        Memo1->appendPlainText(FormatText(CaptionText(SharedTextId::TimeoutStatus),
                                          {QTime::currentTime().toString(LongTimeFormat())}));
    TermTimedOut = true;
    InputOnNewLine = true;   // the command may still be answered; typing starts below the text
}

void TTermForm::ShowCaret()
{
    if (ReplyInProgress)
        return;
    const QTextCursor cursor = Memo1->textCursor();
    emit caretPositionChanged(cursor.blockNumber(), cursor.positionInBlock(),
                              cursor.block().length() - 1);
}

bool TTermForm::Open(const QString &fileName)
{
    const QString title = windowTitle();
    // The title shows the file name while loading, so the progress text names it, and the old
    // title is restored if the load fails.
    setWindowTitle(QFileInfo(fileName).fileName());
    // Loading is cleared by ShowProgress at 100, and it tells the Esc handler to close the window.
    Loading = true;
    if (!m_document->Open(fileName)) {
        Loading = false;
        setWindowTitle(title);
        return false;
    }
    TermFileName = fileName;
    Memo1->moveCursor(QTextCursor::Start);
    return true;
}

void TTermForm::Save1Click()
{
    // During document work a save is ignored. A read-only file warns and then opens the Save As
    // dialog instead.
    if (m_document->Busy())
        return;
    if (TermFileName.isEmpty()) {
        SaveAs1Click();
        return;
    }
    if (IsReadOnlyFile(TermFileName)) {
        QMessageBox::warning(this, windowTitle(),
                             FormatText(CaptionText(SharedTextId::FileReadOnly), {TermFileName}));
        SaveAs1Click();
        return;
    }
    m_document->Save(TermFileName, true);
}

void TTermForm::SaveAs1Click()
{
    LangSaveDialog(SaveFileDialog, SharedTextId::TerminalFileDialog);
    if (!TermFileName.isEmpty())
        SaveFileDialog->selectFile(TermFileName);
    // A cancelled dialog leaves the file name and title unchanged. An accepted one saves through
    // Save1Click, which reopens the dialog if the chosen file is read-only.
    if (SaveFileDialog->exec() != QDialog::Accepted || SaveFileDialog->selectedFiles().isEmpty())
        return;
    TermFileName = SaveFileDialog->selectedFiles().constFirst();
    setWindowTitle(QFileInfo(TermFileName).fileName());
    Save1Click();
}

void TTermForm::New1Click()
{
    // The window only signals the request; it opens no window itself.
    emit newTerminalRequested();
}

void TTermForm::Open1Click()
{
    emit openTerminalRequested();
}

void TTermForm::Close1Click()
{
    close();
}

void TTermForm::Print1Click()
{
    m_document->Print(windowTitle(), PrintTitleText(windowTitle(), QString(), 0), 2);
}

void TTermForm::PrintTo(QPrinter &printer)
{
    m_document->PrintTo(printer, PrintTitleText(windowTitle(), QString(), 0), 2);
}

void TTermForm::Blocksenden1Click()
{
    SendTerminalLines();
}

void TTermForm::bertragungabbrechen1Click()
{
    // The host sends the abort and the two prompts; the window only stops waiting and marks the
    // abort with the time.
    Host().AbortTransfer();
    // The station's prompt follows; what was still coming of the reply is not shown.
    SetScreenCursor(Qt::ArrowCursor);
    Memo1->appendPlainText(FormatText(CaptionText(AbortedId), {QTime::currentTime().toString(LongTimeFormat())}));
    Memo1->moveCursor(QTextCursor::End);
}

void TTermForm::Font1Click()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Memo1->font(), this);
    if (ok)
        Memo1->setFont(font);
}

void TTermForm::SetEditItems()
{
    const bool selected = Memo1->textCursor().hasSelection();
    const QClipboard *clipboard = QApplication::clipboard();
    // Paste is enabled only when the clipboard holds non-empty text.
    Paste1->setEnabled(clipboard && !clipboard->text().isEmpty());
    Cut1->setEnabled(selected);
    Copy1->setEnabled(selected);
}

void TTermForm::Delete()
{
    // Empties the whole memo; this is the Ctrl+Del action.
    Memo1->clear();
}

void TTermForm::Suche1Click()
{
    m_document->ShowDialog(TFindDialog::Find, true);
}

void TTermForm::Ersetze1Click()
{
    m_document->ShowDialog(TFindDialog::Replace, true);
}

void TTermForm::ShowSearchResult(bool found, const QString &text)
{
    if (!found) {
        QMessageBox::information(this, windowTitle(), FormatText(CaptionText(NotFoundId), {text}));
        return;
    }
    // On a hit, the window is activated and the memo focused so the found text is visible.
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    raise();
    Memo1->setFocus();
}

void TTermForm::ShowProgress(int percent)
{
    // Below 100, every action of the window is disabled and the status text shows the percentage.
    // At 100 the actions return, Loading ends and the held replies run in order.
    const bool busy = percent < 100;
    if (!busy)
        Loading = false;
    for (QAction *action : actions())
        action->setEnabled(!busy);
    emit progressChanged(busy ? QStringLiteral("%1: %2 % (Esc)").arg(windowTitle()).arg(percent) : QString());
    if (!busy)
        for (const auto &held : std::exchange(m_afterWork, {}))
            held();
}

void TTermForm::closeEvent(QCloseEvent *event)
{
    m_document->Close();
    TChildForm::closeEvent(event);
    // Zeroed caret values are sent only when the close is accepted.
    if (event->isAccepted())
        emit caretPositionChanged(0, 0, 0);
}
