#include "Search.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Upper-case folding of the 8-bit range, built once; other characters fold one by one.
class FoldTable
{
public:
    explicit FoldTable(bool matchCase) : m_matchCase(matchCase)
    {
        for (int c = 0; c < 256; ++c)
            m_table.at(c) = matchCase ? QChar(c) : QChar(c).toUpper();
    }
    static const FoldTable &For(bool matchCase)
    {
        static const FoldTable exact(true);
        static const FoldTable folded(false);
        return matchCase ? exact : folded;
    }
    QChar operator()(QChar c) const
    {
        if (c.unicode() < 256)
            return m_table.at(c.unicode());
        return m_matchCase ? c : c.toUpper();
    }

private:
    std::array<QChar, 256> m_table;
    bool m_matchCase;
};

// The buffer with its terminating zero: position Length reads as 0, a word break.
class Buffer
{
public:
    // patchAt, when inside the text, reads as patch.
    explicit Buffer(QStringView text, int patchAt = -1, QChar patch = {})
        : m_text(text), m_patchAt(patchAt), m_patch(patch) {}
    int length() const { return int(m_text.size()); }
    QChar at(int p) const
    {
        if (p == length())
            return QChar(0);
        if (p < 0 || p > length())
            throw std::out_of_range("search position outside the text");
        return p == m_patchAt ? m_patch : m_text.at(p);
    }
    bool isBreak(int p) const { return IsWordBreakChar(at(p)); }

private:
    QStringView m_text;
    int m_patchAt;
    QChar m_patch;
};

// Moves P to the start of the next word in the search direction. Forwards: skip the rest of the
// word P stands in, then the breaks. Backwards: skip breaks, then back through the word.
void NextWordStart(const Buffer &buf, int &p, int &count, int dir)
{
    while (count > 0 && buf.isBreak(p) != (dir == 1)) {
        p += dir;
        --count;
    }
    bool moved = false;
    while (count > 0 && buf.isBreak(p) != (dir == -1)) {
        p += dir;
        --count;
        moved = true;
    }
    // Backwards, step off the break in front of the word; without a word passed there is none,
    // and stepping forward would revisit a position and never end.
    if (dir == -1 && moved && buf.isBreak(p)) {
        ++p;
        ++count;
    }
}

} // namespace

bool IsWordBreakChar(QChar c)
{
    const char16_t u = c.unicode();
    return !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
}

// Looks at budget start positions at most, taking them off budget. When it is used up before a hit,
// the position to go on from is stoppedAt: a search from there (in the same buffer) goes on as
// this one would have.
static int FindIn(const Buffer &buf, int selStart, int selLength, const QString &text, FindOptions options,
                  qsizetype &budget, int &stoppedAt)
{
    stoppedAt = -1;
    const int bufLen = buf.length();
    const int textLen = int(text.size());
    if (bufLen <= 0 || textLen == 0)
        return -1;
    if (selStart < 0 || selLength < 0 || selLength > bufLen || selStart > bufLen - selLength)
        return -1;

    const int dir = (options & frDown) ? 1 : -1;
    int start;
    int count;
    if (dir == 1) {
        start = selStart + selLength;
        count = bufLen - start - textLen;
        if (count < 0)
            return -1;
    } else {
        start = selStart - textLen;
        count = start;
    }
    if (start < 0 || start > bufLen)
        return -1;

    const FoldTable &fold = FoldTable::For((options & frMatchCase) != 0);
    QString folded = text;
    for (QChar &c : folded)
        c = fold(c);
    const bool wholeWord = (options & frWholeWord) != 0;

    int p = start;
    while (count >= 0) {
        if (budget <= 0) {
            stoppedAt = p;
            return -1;
        }
        --budget;
        if (wholeWord)
            NextWordStart(buf, p, count, dir);
        int i = 0;
        while (i < textLen && folded.at(i) == fold(buf.at(p + i)))
            ++i;
        // A whole word needs a break behind it (also at the very start of the text) and in
        // front of it (forwards, the last possible start can lie inside a word).
        if (i == textLen
            && (!wholeWord || (buf.isBreak(p + textLen) && (p == 0 || buf.isBreak(p - 1)))))
            return p;
        p += dir;
        --count;
    }
    return -1;
}

int FindInBuffer(QStringView buffer, int selStart, int selLength, const QString &text, FindOptions options)
{
    qsizetype budget = std::numeric_limits<qsizetype>::max();
    int stoppedAt = -1;
    return FindIn(Buffer(buffer), selStart, selLength, text, options, budget, stoppedAt);
}

ReplaceSearch::ReplaceSearch(QStringView text, int selStart, int selLength, const QString &findText,
                             const QString &replaceText, FindOptions options, bool all)
    : m_text(text), m_findText(findText), m_replaceText(replaceText), m_options(options), m_all(all),
      m_endAt(int(text.size())), m_length(int(text.size())), m_selStart(selStart), m_selLength(selLength)
{
}

bool ReplaceSearch::Continue(qsizetype budget)
{
    // The hits are found in the original text. Each later search sees one character of what was
    // replaced already (forwards the one before where it starts, backwards the one where it ends):
    // the search reads that character in its place. Only the last one can be seen again.
    const bool down = (m_options & frDown) != 0;
    const int findLength = int(m_findText.size());
    const auto seen = [this](int p) { return p == m_patchAt ? m_patch : m_text.at(p); };
    while (!m_done) {
        int stoppedAt = -1;
        const int found = FindIn(Buffer(m_text.sliced(m_offset, m_length), m_bufferPatchAt, m_patch), m_selStart,
                                 m_selLength, m_findText, m_options, budget, stoppedAt);
        if (stoppedAt >= 0) {
            m_selStart = down ? stoppedAt : stoppedAt + findLength;
            m_selLength = 0;
            m_searched = down ? m_offset + stoppedAt : m_text.size() - stoppedAt;
            return true;
        }
        if (found < 0 || !m_all) {
            if (found >= 0)
                m_hits.push_back(m_offset + found);
            m_done = true;
            break;
        }
        const int hit = m_offset + found;
        m_hits.push_back(hit);
        if (down) {
            // Before the rest: the replacement's end, else what stood before the hit (a break at the start).
            m_patch = !m_replaceText.isEmpty() ? m_replaceText.back() : hit > 0 ? seen(hit - 1) : QChar(' ');
            m_patchAt = hit + findLength - 1;
            m_offset = m_patchAt;
            m_length = int(m_text.size()) - m_patchAt;
            m_bufferPatchAt = 0;
            m_selStart = 1;
        } else {
            const bool atEnd = m_replaceText.isEmpty() && hit + findLength == m_endAt;
            if (atEnd) {
                m_endAt = hit;
            } else {
                m_patch = !m_replaceText.isEmpty() ? m_replaceText.front() : seen(hit + findLength);
                m_patchAt = hit;
            }
            m_length = atEnd ? hit : hit + 1;
            m_bufferPatchAt = atEnd ? -1 : hit;
            m_selStart = hit;
        }
        m_selLength = 0;
    }
    m_searched = m_text.size();
    return false;
}

std::vector<int> ReplaceHits(const QString &text, int selStart, int selLength, const QString &findText,
                             const QString &replaceText, FindOptions options, bool all)
{
    ReplaceSearch search(text, selStart, selLength, findText, replaceText, options, all);
    while (search.Continue(std::numeric_limits<qsizetype>::max())) {
    }
    return search.Hits();
}

int ReplacedStart(const std::vector<int> &hits, int findLength, int replaceLength)
{
    if (hits.empty())
        return -1;
    const auto [first, last] = std::minmax_element(hits.begin(), hits.end());
    return hits.back() == *last ? *last + int(hits.size() - 1) * (replaceLength - findLength) : *first;
}

ReplaceResult ReplaceInText(QString &text, int selStart, int selLength, const QString &findText,
                            const QString &replaceText, FindOptions options, bool all)
{
    std::vector<int> hits = ReplaceHits(text, selStart, selLength, findText, replaceText, options, all);
    const ReplaceResult result{int(hits.size()), ReplacedStart(hits, int(findText.size()), int(replaceText.size()))};
    if (hits.empty())
        return result;
    std::sort(hits.begin(), hits.end());
    QString replaced;
    replaced.reserve(text.size() + qsizetype(hits.size()) * (replaceText.size() - findText.size()));
    qsizetype from = 0;
    for (const int hit : hits) {
        replaced.append(QStringView(text).sliced(from, hit - from));
        replaced.append(replaceText);
        from = hit + findText.size();
    }
    replaced.append(QStringView(text).sliced(from));
    text = std::move(replaced);
    return result;
}

TFindDialog::TFindDialog(Mode mode, TextSource captionText, QWidget *parent)
    : QDialog(parent),
      m_mode(mode),
      m_captionText(std::move(captionText)),
      m_findLabel(new QLabel),
      m_direction(new QGroupBox),
      m_findEdit(new QLineEdit),
      m_wholeWord(new QCheckBox),
      m_matchCase(new QCheckBox),
      m_up(new QRadioButton),
      m_down(new QRadioButton)
{
    setModal(false);
    auto *fields = new QFormLayout;
    m_findLabel->setBuddy(m_findEdit);
    fields->addRow(m_findLabel, m_findEdit);
    if (mode == Replace) {
        m_replaceEdit = new QLineEdit;
        m_replaceLabel = new QLabel;
        m_replaceLabel->setBuddy(m_replaceEdit);
        fields->addRow(m_replaceLabel, m_replaceEdit);
    }

    auto *directionLayout = new QHBoxLayout(m_direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    m_down->setChecked(true);

    auto *buttons = new QDialogButtonBox(Qt::Vertical);
    std::vector<QPushButton *> searchButtons;
    m_next = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TFindDialog::findNext);
    searchButtons.push_back(m_next);
    if (mode == Replace) {
        m_replaceOne = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
        connect(m_replaceOne, &QPushButton::clicked, this, [this] { emit replace(false); });
        m_replaceAll = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
        connect(m_replaceAll, &QPushButton::clicked, this, [this] { emit replace(true); });
        searchButtons.push_back(m_replaceOne);
        searchButtons.push_back(m_replaceAll);
    }
    m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto enableButtons = [this, searchButtons] {
        for (QPushButton *b : searchButtons)
            b->setEnabled(!m_findEdit->text().isEmpty());
    };
    connect(m_findEdit, &QLineEdit::textChanged, this, enableButtons);
    enableButtons();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_wholeWord);
    left->addWidget(m_matchCase);
    left->addWidget(m_direction);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buttons);
    ApplyTexts();
}

void TFindDialog::ApplyTexts()
{
    using namespace SearchTextId;
    setWindowTitle(m_captionText(m_mode == Find ? FindCaption : ReplaceCaption));
    m_findLabel->setText(m_captionText(FindWhat));
    if (m_replaceLabel)
        m_replaceLabel->setText(m_captionText(ReplaceWith));
    m_wholeWord->setText(m_captionText(WholeWord));
    m_matchCase->setText(m_captionText(MatchCase));
    m_direction->setTitle(m_captionText(Direction));
    m_up->setText(m_captionText(Up));
    m_down->setText(m_captionText(Down));
    m_next->setText(m_captionText(FindNext));
    if (m_replaceOne) {
        m_replaceOne->setText(m_captionText(ReplaceOne));
        m_replaceAll->setText(m_captionText(ReplaceAll));
    }
    m_cancel->setText(m_captionText(Cancel));
}

void TFindDialog::showEvent(QShowEvent *event)
{
    ApplyTexts();
    QDialog::showEvent(event);
}

QString TFindDialog::FindText() const
{
    return m_findEdit->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    m_findEdit->setText(text);
    m_findEdit->selectAll();
}

QString TFindDialog::ReplaceText() const
{
    return m_replaceEdit ? m_replaceEdit->text() : QString();
}

FindOptions TFindDialog::Options() const
{
    return (m_down->isChecked() ? frDown : 0u) | (m_matchCase->isChecked() ? frMatchCase : 0u)
        | (m_wholeWord->isChecked() ? frWholeWord : 0u);
}

void TFindDialog::SetOptions(FindOptions options)
{
    ((options & frDown) ? m_down : m_up)->setChecked(true);
    m_matchCase->setChecked((options & frMatchCase) != 0);
    m_wholeWord->setChecked((options & frWholeWord) != 0);
}
