#pragma once
// Memo search: find a text from the current selection onwards, forwards or backwards, with or
// without case, optionally as a whole word; replace one hit or all. Used by the client's terminal
// window and by the LAN server's terminal memo.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum FindOption : unsigned {
    frDown = 1,         // search forwards; otherwise backwards
    frMatchCase = 2,    // compare case-sensitively
    frWholeWord = 4,    // whole words only
};
using FindOptions = unsigned;

// Every character except '0'..'9', 'A'..'Z' and 'a'..'z' (accented letters included).
bool IsWordBreakChar(QChar c);

// Position of the hit in Buffer, searching from the selection (forwards: behind it; backwards:
// ending at its start); -1 when there is none.
int FindInBuffer(QStringView buffer, int selStart, int selLength, const QString &text,
                 FindOptions options);

struct ReplaceResult
{
    int count = 0;          // replacements made
    int lastStart = -1;     // start of the last replacement in the resulting text
};

// Searches from the selection for the hit to replace; with All, goes on until no hit is left. Each
// search resumes beyond the inserted text in the search direction, so a replacement that contains
// the search text is never found again and the loop ends. The hits' starts in text, in the order
// they are replaced; time and memory linear in the text.
std::vector<int> ReplaceHits(const QString &text, int selStart, int selLength, const QString &findText,
                             const QString &replaceText, FindOptions options, bool all);
// The same search a bounded part of the text at a time.
class ReplaceSearch
{
public:
    // text stays as it is until the search is over.
    ReplaceSearch(QStringView text, int selStart, int selLength, const QString &findText, const QString &replaceText,
                  FindOptions options, bool all);
    // Searches on through budget positions at most; false once the search is over.
    bool Continue(qsizetype budget);
    const std::vector<int> &Hits() const { return m_hits; }
    qsizetype Searched() const { return m_searched; }   // of the text's length, for progress

private:
    QStringView m_text;
    QString m_findText;
    QString m_replaceText;
    FindOptions m_options;
    bool m_all;
    std::vector<int> m_hits;
    int m_patchAt = -1;   // the one character of a replacement the next search may see, and where
    QChar m_patch;
    int m_endAt;          // backwards: where the text ends once the hits behind are replaced
    // The next search: in the text from offset on, length long (a patch at bufferPatchAt of it), from the selection.
    int m_offset = 0;
    int m_length;
    int m_bufferPatchAt = -1;
    int m_selStart;
    int m_selLength;
    qsizetype m_searched = 0;
    bool m_done = false;
};
// Where the last replacement of hits (from ReplaceHits) starts once all are made; -1 for none.
int ReplacedStart(const std::vector<int> &hits, int findLength, int replaceLength);
// The replacement of the hits in the text.
ReplaceResult ReplaceInText(QString &text, int selStart, int selLength, const QString &findText,
                            const QString &replaceText, FindOptions options, bool all);

// Caption numbers of the find and replace dialogs, the same in both language libraries.
namespace SearchTextId {
constexpr int FindCaption = 2960;
constexpr int ReplaceCaption = 2961;
constexpr int FindWhat = 2962;
constexpr int ReplaceWith = 2963;
constexpr int WholeWord = 2964;
constexpr int MatchCase = 2965;
constexpr int Direction = 2966;
constexpr int Up = 2967;
constexpr int Down = 2968;
constexpr int FindNext = 2969;
constexpr int ReplaceOne = 2970;
constexpr int ReplaceAll = 2971;
constexpr int Cancel = 2972;
}

// The find and replace dialogs (the platform offers none): search text, replace text, whole word,
// match case and direction. Modeless; the memo's owner searches on the signals with FindInBuffer or
// ReplaceSearch and the dialog's texts and options. The texts come from captionText (the
// program's caption of a number) each time the dialog is shown, so they follow a language switch.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Find, Replace };
    using TextSource = std::function<QString(int)>;
    TFindDialog(Mode mode, TextSource captionText, QWidget *parent = nullptr);

    void ApplyTexts();

    QString FindText() const;
    void SetFindText(const QString &text);
    QString ReplaceText() const;
    FindOptions Options() const;
    void SetOptions(FindOptions options);

signals:
    void findNext();
    void replace(bool all);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Mode m_mode;
    TextSource m_captionText;
    QLabel *m_findLabel;
    QLabel *m_replaceLabel = nullptr;
    QGroupBox *m_direction;
    QPushButton *m_next;
    QPushButton *m_replaceOne = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_cancel;
    QLineEdit *m_findEdit;
    QLineEdit *m_replaceEdit = nullptr;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QRadioButton *m_up;
    QRadioButton *m_down;
};
