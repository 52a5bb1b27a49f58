#include "MemoDocument.h"

#include "Clock.h"
#include "OXAunit.h"
#include "PrintPath.h"
#include "TextFile.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {
constexpr int TurnMs = 100;              // work between two looks at the events
constexpr qint64 LoadPart = 64 * 1024;   // bytes read at a time; the memo takes the whole lines of them
constexpr qsizetype SearchPart = 256 * 1024;   // positions of the text searched at a time
constexpr size_t ReplaceBatch = 1000;           // replacements in one undo step of the memo's
constexpr int ReadLinesPart = 2000;             // lines read out of the memo at a time

// Appends the text of count lines from block on to text, '\n' between lines, and moves block
// behind them; false once there are no more. As toPlainText(), but a no-break space stays what it is.
bool ReadLines(QTextBlock &block, int count, QString &text)
{
    for (; count > 0 && block.isValid(); --count) {
        if (block.previous().isValid())
            text += QLatin1Char('\n');
        text += block.text();
        block = block.next();
    }
    return block.isValid();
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
    // A step added where the replace-all's were takes their place.
    connect(memo->document(), &QTextDocument::undoCommandAdded, this, [this] {
        if (!Busy() && m_memo->document()->availableUndoSteps() <= m_replaceTo)
            m_replaceFrom = m_replaceTo = -1;
    });
}

void MemoDocument::RunInParts(qsizetype total, std::function<qsizetype()> step, std::function<void(bool)> finish,
                              std::function<void(bool)> report)
{
    m_total = std::max<qsizetype>(total, 1);
    m_step = std::move(step);
    m_finish = std::move(finish);
    m_report = std::move(report);
    m_saving = false;
    m_wasReadOnly = m_memo->isReadOnly();
    m_memo->setReadOnly(true);
    RunTurn();
}

void MemoDocument::RunTurn()
{
    const int64_t start = programClock().tickMs();
    qsizetype left = 0;
    while ((left = m_step()) > 0 && programClock().tickMs() - start < TurnMs) {
    }
    if (left <= 0) {
        EndParts(left == 0);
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
    const auto finish = std::exchange(m_finish, nullptr);
    const auto report = std::exchange(m_report, nullptr);
    finish(complete);
    if (ShowProgress)
        ShowProgress(100);
    if (report)
        report(complete);
}

void MemoDocument::Cancel()
{
    if (Busy())
        EndParts(false);
}

void MemoDocument::Close()
{
    if (!Busy() || !m_saving) {
        Cancel();
        return;
    }
    qsizetype left = 0;
    while ((left = m_step()) > 0) {
    }
    EndParts(left == 0);
}

bool MemoDocument::Open(const QString &fileName)
{
    if (Busy())
        return false;
    auto reader = std::make_shared<TextFileReader>();
    QString error = m_load(fileName, *reader);
    if (error.isEmpty())
        error = reader->CheckLineLengths(MaxLineLength);
    if (!error.isEmpty()) {
        if (ShowFileError)
            ShowFileError(error);
        return false;
    }
    m_memo->clear();
    m_memo->setUndoRedoEnabled(false);
    // Read and decoded but not in the memo yet: the start of a line that goes on in the next part.
    auto text = std::make_shared<QString>();
    auto failure = std::make_shared<QString>();
    RunInParts(reader->Size(), [this, reader, text, failure] {
        *failure = reader->ReadPart(LoadPart, *text);
        if (!failure->isEmpty())
            return qsizetype(-1);
        const qsizetype end = reader->Left() == 0 ? text->size() : text->lastIndexOf(QLatin1Char('\n')) + 1;
        QTextCursor cursor(m_memo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringView(*text).first(end).toString());
        text->remove(0, end);
        return qsizetype(reader->Left());
    }, [this](bool) {
        m_memo->setUndoRedoEnabled(true);
        m_memo->document()->setModified(false);
    }, [this, failure](bool) {
        if (failure->isEmpty())
            return;
        if (ShowFileError)
            ShowFileError(*failure);
        if (LoadBroken)
            LoadBroken();
    });
    return true;
}

bool MemoDocument::Save(const QString &fileName, bool inParts)
{
    if (Busy())
        return false;
    const bool oem = IsOemFile && IsOemFile(fileName);
    QTextDocument *document = m_memo->document();
    const int blocks = document->blockCount();
    struct SaveWork
    {
        QTextBlock block;   // the next to read
        QByteArray bytes;
        QString lines;
        QString error;
        bool saved = false;
    };
    auto work = std::make_shared<SaveWork>();
    work->block = document->begin();
    const bool empty = document->characterCount() <= 1;   // the memo's one empty line: an empty file
    if (!empty)
        work->bytes.reserve(document->characterCount() + blocks);
    const auto step = [=] {
        if (empty)
            return qsizetype(0);
        work->lines.clear();
        const bool more = ReadLines(work->block, ReadLinesPart, work->lines);
        work->bytes += EncodeTextLines(work->lines, oem);
        if (more)
            return qsizetype(blocks - work->block.blockNumber());
        work->bytes += "\r\n";
        return qsizetype(0);
    };
    const auto finish = [=, this](bool complete) {
        if (!complete)
            return;
        work->error = m_save(fileName, work->bytes);
        work->saved = work->error.isEmpty();
        if (work->saved)
            document->setModified(false);
    };
    const auto report = [=, this](bool) {
        if (!work->error.isEmpty() && ShowFileError)
            ShowFileError(work->error);
    };
    if (inParts) {
        RunInParts(blocks, step, finish, report);
        m_saving = Busy();
        return !Busy() ? work->saved : true;
    }
    while (step() > 0) {
    }
    finish(true);
    report(true);
    return work->saved;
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
        connect(made, &TFindDialog::findNext, this, [this, made] { Find(made->FindText(), made->Options()); });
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

namespace {
// A search under way: the memo's text read a number of lines at a time and searched in parts;
// then the hits replaced.
struct ReplaceWork
{
    explicit ReplaceWork(QTextDocument *document) : block(document->begin()), cursor(document)
    {
        text.reserve(document->characterCount());
    }
    QString text;
    QTextBlock block;   // the next to read
    std::optional<ReplaceSearch> search;
    std::vector<int> hits;   // from the end backwards, so that no replacement moves a hit still to come
    size_t made = 0;
    int lastStart = -1;      // of the last replacement once all are made
    QTextCursor cursor;
};

// Replaces found, the text at position, where it differs from replacement: fewer and smaller edits
// for the memo to keep and to undo.
void ReplaceAt(QTextCursor &cursor, int position, QStringView found, QStringView replacement)
{
    const auto same = [](auto from, qsizetype length, auto with) {
        return qsizetype(std::mismatch(from, from + length, with).first - from);
    };
    const qsizetype shorter = std::min(found.size(), replacement.size());
    const qsizetype head = same(found.begin(), shorter, replacement.begin());
    const qsizetype tail = same(found.rbegin(), shorter - head, replacement.rbegin());
    cursor.setPosition(position + int(head));
    cursor.setPosition(position + int(found.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(replacement.sliced(head, replacement.size() - head - tail).toString());
}
} // namespace

bool MemoDocument::Find(const QString &text, FindOptions options)
{
    return Search(text, QString(), options, false, false);
}

bool MemoDocument::Replace(const QString &findText, const QString &replaceText, FindOptions options, bool all)
{
    return Search(findText, replaceText, options, all, true);
}

bool MemoDocument::Search(const QString &findText, const QString &replaceText, FindOptions options, bool all,
                          bool replace)
{
    if (Busy())
        return false;
    const QTextCursor selection = m_memo->textCursor();
    const int selStart = selection.selectionStart();
    const int selLength = selection.selectionEnd() - selStart;
    auto work = std::make_shared<ReplaceWork>(m_memo->document());
    const qsizetype size = m_memo->document()->characterCount();
    const int blocks = m_memo->document()->blockCount();
    const int findLength = int(findText.size());
    // Reading the text, searching it and replacing the hits count for a part of the progress each.
    const qsizetype parts = replace ? 3 : 2;
    RunInParts(parts * size, [=, this] {
        if (!work->search) {
            if (ReadLines(work->block, ReadLinesPart, work->text))
                return parts * size - size * work->block.blockNumber() / blocks;
            work->search.emplace(work->text, selStart, selLength, findText, replaceText, options, all);
        }
        if (work->hits.empty()) {
            if (work->search->Continue(SearchPart))
                return (parts - 1) * size - work->search->Searched();
            work->hits = work->search->Hits();
            if (work->hits.empty() || !replace)
                return qsizetype(0);
            work->lastStart = ReplacedStart(work->hits, findLength, int(replaceText.size()));
            std::sort(work->hits.begin(), work->hits.end(), std::greater<>());
            m_replaceFrom = m_memo->document()->availableUndoSteps();
        }
        // Each batch of replacements is an undo step of the memo's, undone in a bounded time.
        work->cursor.beginEditBlock();
        for (const size_t end = std::min(work->made + ReplaceBatch, work->hits.size()); work->made < end;) {
            const int hit = work->hits.at(work->made++);
            ReplaceAt(work->cursor, hit, QStringView(work->text).sliced(hit, findLength), replaceText);
        }
        work->cursor.endEditBlock();
        const auto left = qsizetype(work->hits.size() - work->made);
        return left == 0 ? 0 : std::max<qsizetype>(1, size * left / qsizetype(work->hits.size()));
    }, [=, this](bool complete) {
        if (replace && !work->hits.empty())
            m_replaceTo = m_memo->document()->availableUndoSteps();
        if (!complete)
            return;
        if (!work->hits.empty()) {
            // The last replacement, or the text found.
            const int start = replace ? work->lastStart : work->hits.front();
            QTextCursor hit = m_memo->textCursor();
            hit.setPosition(start);
            hit.setPosition(start + int(replace ? replaceText.size() : findText.size()), QTextCursor::KeepAnchor);
            m_memo->setTextCursor(hit);
        }
    }, [=, this](bool complete) {
        if (complete && ShowSearchResult)
            ShowSearchResult(!work->hits.empty(), findText);
    });
    return true;
}

bool MemoDocument::Undo()
{
    if (Busy())
        return false;
    QTextDocument *document = m_memo->document();
    const int from = m_replaceFrom;
    if (from < 0 || document->availableUndoSteps() <= from || document->availableUndoSteps() > m_replaceTo) {
        m_memo->undo();
        return true;
    }
    RunInParts(document->availableUndoSteps() - from, [document, from] {
        document->undo();
        return qsizetype(document->availableUndoSteps() - from);
    }, [this, document](bool) {
        m_replaceTo = document->availableUndoSteps();   // a cancelled undo goes on with the next
        m_memo->ensureCursorVisible();
    });
    return true;
}

void MemoDocument::ReplaceFromDialog(bool all)
{
    if (m_replace)
        Replace(m_replace->FindText(), m_replace->ReplaceText(), m_replace->Options(), all);
}
