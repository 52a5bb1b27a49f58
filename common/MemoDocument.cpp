#include "MemoDocument.h"

#include "OXAunit.h"
#include "PrintPath.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

MemoDocument::MemoDocument(QWidget *window, QPlainTextEdit *memo, TFindDialog::TextSource captionText,
                           LoadFile load, SaveFile save)
    : QObject(window), m_window(window), m_memo(memo), m_captionText(std::move(captionText)),
      m_load(std::move(load)), m_save(std::move(save))
{
}

bool MemoDocument::Open(const QString &fileName)
{
    QString text;
    const QString error = m_load(fileName, text);
    if (!error.isEmpty()) {
        if (ShowFileError)
            ShowFileError(error);
        return false;
    }
    m_memo->setPlainText(text);
    m_memo->document()->setModified(false);
    return true;
}

bool MemoDocument::Save(const QString &fileName)
{
    const QString error = m_save(fileName, m_memo->toPlainText());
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
        connect(made, &TFindDialog::replace, this, &MemoDocument::Replace);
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

void MemoDocument::Replace(bool all)
{
    if (!m_replace)
        return;
    const bool found = ReplaceInMemo(m_memo, m_replace->FindText(), m_replace->ReplaceText(), m_replace->Options(), all) > 0;
    if (ShowSearchResult)
        ShowSearchResult(found, m_replace->FindText());
}
