#pragma once
// A memo kept as a text document, as the client's terminal and the LAN server's memo keep theirs:
// its file, read and written in the owner's format with the modified flag following, printing on
// the print path, and the find and replace dialogs. The owner keeps the file name and shows what
// the document reports.

#include "Search.h"

#include <QObject>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QPrinter;
class QWidget;

class MemoDocument : public QObject
{
public:
    // Each returns an empty text on success, else the error to show.
    using LoadFile = std::function<QString(const QString &fileName, QString &text)>;
    using SaveFile = std::function<QString(const QString &fileName, const QString &text)>;

    // The dialogs belong to window and take their texts from captionText.
    MemoDocument(QWidget *window, QPlainTextEdit *memo, TFindDialog::TextSource captionText, LoadFile load,
                 SaveFile save);

    std::function<void(const QString &error)> ShowFileError;   // a file that cannot be read or written
    std::function<void(bool found, const QString &text)> ShowSearchResult;

    // The memo keeps its text on an error.
    bool Open(const QString &fileName);
    bool Save(const QString &fileName);
    // The memo's lines below header, with emptyLines between; Print takes the print path's printer.
    void PrintTo(QPrinter &printer, const QString &header, int emptyLines) const;
    bool Print(const QString &title, const QString &header, int emptyLines) const;
    // The find or the replace dialog, made on first use; withSelection: it starts from the
    // selected text and comes to the front.
    void ShowDialog(TFindDialog::Mode mode, bool withSelection);
    void ApplyTexts();   // of the dialogs made so far

private:
    void Find(const TFindDialog *dialog);
    void Replace(bool all);

    QWidget *m_window;
    QPlainTextEdit *m_memo;
    TFindDialog::TextSource m_captionText;
    LoadFile m_load;
    SaveFile m_save;
    TFindDialog *m_find = nullptr;
    TFindDialog *m_replace = nullptr;
};
