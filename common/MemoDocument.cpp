#include "MemoDocument.h"

#include "OXAunit.h"
#include "PrintPath.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {
constexpr int TurnMs = 100;                 // work between two looks at the events
constexpr qsizetype LoadPart = 64 * 1024;   // characters put into the memo at a time, whole lines

// The first line of text longer than the memo lays out in time, as an error; empty when there is none.
QString LongLineError(const QString &fileName, const QString &text)
{
    qsizetype line = 1;
    for (qsizetype start = 0; start <= text.size(); ++line) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > MemoDocument::MaxLineLength)
            return QStringLiteral("Line %1 too long (%2 characters, at most %3): %4")
                .arg(line).arg(end - start).arg(MemoDocument::MaxLineLength).arg(fileName);
        start = end + 1;
    }
    return {};
}

// The memo's text with '\n' between lines, as it is saved: its no-break spaces stay (the
// document's plain text makes them spaces).
QString SavedText(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}
} // namespace

MemoDocument::MemoDocument(QWidget *window, QPlainTextEdit *memo, TFindDialog::TextSource captionText,
                           LoadFile load, SaveFile save)
    : QObject(window), m_window(window), m_memo(memo), m_captionText(std::move(captionText)),
      m_load(std::move(load)), m_save(std::move(save)), m_turns(new QTimer(this))
{
    m_turns->setSingleShot(true);
    m_turns->setInterval(0);
    connect(m_turns, &QTimer::timeout, this, &MemoDocument::RunTurn);
}

void MemoDocument::RunInParts(qsizetype total, std::function<qsizetype()> step, std::function<void(bool)> finish)
{
    m_total = std::max<qsizetype>(total, 1);
    m_step = std::move(step);
    m_finish = std::move(finish);
    m_wasReadOnly = m_memo->isReadOnly();
    m_memo->setReadOnly(true);
    RunTurn();
}

void MemoDocument::RunTurn()
{
    QElapsedTimer turn;
    turn.start();
    qsizetype left = 0;
    while ((left = m_step()) > 0 && turn.elapsed() < TurnMs) {
    }
    if (left == 0) {
        EndParts(true);
        return;
    }
    if (ShowProgress)
        ShowProgress(int(100 * (m_total - left) / m_total));
    m_turns->start();
}

void MemoDocument::EndParts(bool complete)
{
    m_turns->stop();
    m_step = nullptr;
    m_memo->setReadOnly(m_wasReadOnly);
    const auto finish = std::move(m_finish);
    m_finish = nullptr;
    finish(complete);
    if (ShowProgress)
        ShowProgress(100);
}

void MemoDocument::Cancel()
{
    if (Busy())
        EndParts(false);
}

bool MemoDocument::Open(const QString &fileName)
{
    if (Busy())
        return false;
    auto text = std::make_shared<QString>();
    QString error = m_load(fileName, *text);
    if (error.isEmpty())
        error = LongLineError(fileName, *text);
    if (!error.isEmpty()) {
        if (ShowFileError)
            ShowFileError(error);
        return false;
    }
    m_memo->clear();
    m_memo->setUndoRedoEnabled(false);
    auto done = std::make_shared<qsizetype>(0);
    RunInParts(text->size(), [this, text, done] {
        qsizetype end = *done + LoadPart;
        if (end >= text->size()) {
            end = text->size();
        } else {
            const qsizetype lf = text->indexOf(QLatin1Char('\n'), end);
            end = lf < 0 ? text->size() : lf + 1;
        }
        QTextCursor cursor(m_memo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text->sliced(*done, end - *done));
        *done = end;
        return text->size() - end;
    }, [this](bool) {
        m_memo->setUndoRedoEnabled(true);
        m_memo->document()->setModified(false);
    });
    return true;
}

bool MemoDocument::Save(const QString &fileName)
{
    const QString error = m_save(fileName, SavedText(m_memo));
    if (!error.isEmpty()) {
        if (ShowFileError)
            ShowFileError(error);
        return false;
    }
    m_memo->document()->setModified(false);
    return true;
}

void MemoDocument::PrintTo(QPrinter &printer, const QString &header, int emptyLines) const
{
    PrintLines(PrintedTextLines(header, m_memo->toPlainText().split(QLatin1Char('\n')), emptyLines), QString(),
               m_memo->font(), printer);
}

bool MemoDocument::Print(const QString &title, const QString &header, int emptyLines) const
{
    return PrintDocument(m_window, title, [&](QPrinter &printer) { PrintTo(printer, header, emptyLines); });
}

void MemoDocument::ShowDialog(TFindDialog::Mode mode, bool withSelection)
{
    TFindDialog *&dialog = mode == TFindDialog::Find ? m_find : m_replace;
    if (!dialog) {
        TFindDialog *made = new TFindDialog(mode, m_captionText, m_window);
        connect(made, &TFindDialog::findNext, this, [this, made] { Find(made); });
        connect(made, &TFindDialog::replace, this, &MemoDocument::ReplaceFromDialog);
        dialog = made;
    }
    if (withSelection)
        dialog->SetFindText(m_memo->textCursor().selectedText());
    dialog->show();
    if (withSelection)
        dialog->raise();
}

void MemoDocument::ApplyTexts()
{
    for (TFindDialog *dialog : {m_find, m_replace})
        if (dialog)
            dialog->ApplyTexts();
}

void MemoDocument::Find(const TFindDialog *dialog)
{
    const bool found = FindInMemo(m_memo, dialog->FindText(), dialog->Options());
    if (ShowSearchResult)
        ShowSearchResult(found, dialog->FindText());
}

bool MemoDocument::Replace(const QString &findText, const QString &replaceText, FindOptions options, bool all)
{
    if (Busy())
        return false;
    QTextCursor selection = m_memo->textCursor();
    auto hits = std::make_shared<std::vector<int>>(
        ReplaceHits(m_memo->toPlainText(), selection.selectionStart(), selection.selectionEnd() - selection.selectionStart(),
                    findText, replaceText, options, all));
    if (hits->empty())
        return false;
    const int lastStart = ReplacedStart(*hits, int(findText.size()), int(replaceText.size()));
    // From the end backwards, so that no replacement moves a hit still to come.
    std::sort(hits->begin(), hits->end(), std::greater<>());
    auto cursor = std::make_shared<QTextCursor>(m_memo->document());
    cursor->beginEditBlock();
    auto made = std::make_shared<size_t>(0);
    RunInParts(qsizetype(hits->size()), [=] {
        const int hit = hits->at((*made)++);
        cursor->setPosition(hit);
        cursor->setPosition(hit + int(findText.size()), QTextCursor::KeepAnchor);
        cursor->insertText(replaceText);
        return qsizetype(hits->size() - *made);
    }, [=, this](bool complete) {
        cursor->endEditBlock();
        if (!complete)
            return;
        QTextCursor last = m_memo->textCursor();
        last.setPosition(lastStart);
        last.setPosition(lastStart + int(replaceText.size()), QTextCursor::KeepAnchor);
        m_memo->setTextCursor(last);
    });
    return true;
}

void MemoDocument::ReplaceFromDialog(bool all)
{
    if (!m_replace || Busy())
        return;
    const bool found = Replace(m_replace->FindText(), m_replace->ReplaceText(), m_replace->Options(), all);
    if (ShowSearchResult)
        ShowSearchResult(found, m_replace->FindText());
}
