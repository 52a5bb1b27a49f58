#pragma once
// A memo kept as a text document, as the client's terminal and the LAN server's memo keep theirs:
// its file, read and written in the owner's format with the modified flag following, printing on
// the print path, and the find and replace dialogs. The owner keeps the file name and shows what
// the document reports. Long work on the memo (opening a large text, replacing all in it) runs in
// parts between events, the memo read-only meanwhile, so that the window keeps answering.

#include "Search.h"
#include "TextFileReader.h"

#include <QObject>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QTimer;
class QPrinter;
class QWidget;

class MemoDocument : public QObject
{
public:
    // Each returns an empty text on success, else the error to show. LoadFile opens the reader on
    // the file in the owner's format; SaveFile writes the file's bytes (as TextFile.h encodes them).
    using LoadFile = std::function<QString(const QString &fileName, TextFileReader &reader)>;
    using SaveFile = std::function<QString(const QString &fileName, const QByteArray &bytes)>;
    // Longer lines take the memo too long to lay out: a text that holds one is not opened.
    static constexpr qsizetype MaxLineLength = 32 * 1024;

    // The dialogs belong to window and take their texts from captionText.
    MemoDocument(QWidget *window, QPlainTextEdit *memo, TFindDialog::TextSource captionText, LoadFile load,
                 SaveFile save);

    std::function<void(const QString &error)> ShowFileError;   // a file that cannot be read or written
    std::function<void(bool found, const QString &text)> ShowSearchResult;
    std::function<void(int percent)> ShowProgress;   // after each part of long work; 100 at its end
    // A load that could not read the file to its end, after the error is shown: the memo holds a part.
    std::function<void()> LoadBroken;
    // The files written in code page 850; without, all are written in Windows-1252.
    std::function<bool(const QString &fileName)> IsOemFile;

    // The memo keeps its text on an error. Larger texts are still coming in when it returns.
    bool Open(const QString &fileName);
    // Long work is under way; Cancel ends it where it stands (a load leaves the text read so far).
    bool Busy() const { return bool(m_step); }
    void Cancel();
    // For the memo's window closing: a save under way is finished at once, other long work cancelled.
    void Close();
    // Finds the text from the selection on as the find dialog does, reading and searching the memo
    // in parts; at the end, the hit is selected and ShowSearchResult tells whether there was one
    // (an empty text has none). False when long work is under way.
    bool Find(const QString &text, FindOptions options);
    // Replaces as the replace dialog does, as one undo step, searching and replacing in parts; at
    // the end, the last replacement is selected and ShowSearchResult tells whether there was a hit.
    // False when long work is under way.
    bool Replace(const QString &findText, const QString &replaceText, FindOptions options, bool all);
    // Undoes the last step as the memo does; a replace-all in parts, as it was made. False when long
    // work is under way.
    bool Undo();
    // Writes the memo to the file; the memo is unmodified after it. inParts: the text is read out
    // and encoded in parts between events (Busy meanwhile, Cancel writes nothing), the file written
    // at the end; an error is shown then. False on an error, or when long work is under way.
    bool Save(const QString &fileName, bool inParts = false);
    // The memo's lines below header, with emptyLines between; Print takes the print path's printer.
    void PrintTo(QPrinter &printer, const QString &header, int emptyLines) const;
    bool Print(const QString &title, const QString &header, int emptyLines) const;
    // The find or the replace dialog, made on first use; withSelection: it starts from the
    // selected text and comes to the front.
    void ShowDialog(TFindDialog::Mode mode, bool withSelection);
    void ApplyTexts();   // of the dialogs made so far

private:
    // Find (replace false) or Replace.
    bool Search(const QString &findText, const QString &replaceText, FindOptions options, bool all, bool replace);
    void ReplaceFromDialog(bool all);
    // Runs step until it returns 0 (the work left) or -1 (a failure), a turn at a time; then finish,
    // the end of the progress, and report (what the operator is told, perhaps in a message box).
    void RunInParts(qsizetype total, std::function<qsizetype()> step, std::function<void(bool complete)> finish,
                    std::function<void(bool complete)> report = {});
    void RunTurn();
    void EndParts(bool complete);

    QWidget *m_window;
    QPlainTextEdit *m_memo;
    TFindDialog::TextSource m_captionText;
    LoadFile m_load;
    SaveFile m_save;
    TFindDialog *m_find = nullptr;
    TFindDialog *m_replace = nullptr;
    QTimer *m_turns;
    qsizetype m_total = 0;
    std::function<qsizetype()> m_step;
    std::function<void(bool)> m_finish;
    std::function<void(bool)> m_report;
    bool m_wasReadOnly = false;
    bool m_saving = false;   // the long work is a save
    // The memo's undo steps from and up to which the last replace-all was made, as long as they are
    // there; -1 without.
    int m_replaceFrom = -1;
    int m_replaceTo = -1;
};
