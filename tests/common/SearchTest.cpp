/*
 * Tests the search and replace code. FindInBuffer and ReplaceInText work on plain strings.
 * MemoDocument runs find, replace, undo and file loading on a QPlainTextEdit, doing large jobs in
 * parts between turns of the event loop. TFindDialog takes all its captions from a text source.
 * Parameterized tables cover the edge cases, randomized runs check ReplaceInText against a
 * hit-by-hit model, and WaitUntilDone pumps events until a job in parts ends.
 */
#include "Search.h"
#include "MemoDocument.h"
#include "Clock.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QTimer>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

// One row: the search starts from the selection given by selStart and selLength, and expected is
// the hit's position or -1.
struct FindCase
{
    const char *name;
    QString buffer;
    int selStart;
    int selLength;
    QString text;
    FindOptions options;
    int expected;
};

// Forwards is the frDown flag; backwards is the absence of that flag, so up is 0.
const FindOptions down = frDown;
const FindOptions up = 0;

class FindInBufferTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindInBufferTable, FindsTheExpectedPosition)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(FindInBuffer(c.buffer, c.selStart, c.selLength, c.text, c.options), c.expected);
}

// A forward search starts at the end of the selection and a backward one before its start. A
// whole-word search skips the word its start lies in ("abc def" from 0 finds nothing). Only ASCII
// letters and digits count as word characters, so "ä" is a break. A selection outside the buffer
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    Search, FindInBufferTable,
    testing::Values(
        FindCase{"HitEndingAtTheEnd", "xx abc", 0, 0, "abc", down, 3},
        FindCase{"ForwardsBehindTheSelection", "abc abc", 0, 3, "abc", down, 4},
        FindCase{"ForwardsNothingBehindTheLastHit", "abc abc", 4, 3, "abc", down, -1},
        FindCase{"BackwardsFromTheEnd", "abc abc", 7, 0, "abc", up, 4},
        FindCase{"BackwardsAgain", "abc abc", 4, 3, "abc", up, 0},
        FindCase{"CaseFolded", "xabc", 0, 0, "ABC", down, 1},
        FindCase{"CaseFoldedLatin1", QString::fromUtf8("Größe"), 0, 0, QString::fromUtf8("GRÖ"), down, 0},
        FindCase{"MatchCase", "xabc", 0, 0, "ABC", down | frMatchCase, -1},
        FindCase{"MatchCaseHit", "ABC abc", 0, 0, "abc", down | frMatchCase, 4},
        FindCase{"WholeWordSkipsTheWordItStartsIn", "abc def", 0, 0, "abc", down | frWholeWord, -1},
        FindCase{"WholeWordSkipsAPrefix", " abc ab", 0, 0, "ab", down | frWholeWord, 5},
        FindCase{"WholeWordNotInsideTheLastWord", "xab", 0, 0, "ab", down | frWholeWord, -1},
        FindCase{"WholeWordBackwardsAtTheStart", "abc x", 5, 0, "ab", up | frWholeWord, -1},
        FindCase{"WholeWordBackwardsHit", "ab cd ab", 8, 0, "ab", up | frWholeWord, 6},
        FindCase{"WholeWordBackwardsFirstWord", "ab cd abx", 9, 0, "ab", up | frWholeWord, 0},
        FindCase{"WholeWordBackwardsLeadingBreakEnds", "-x", 2, 0, "zz", up | frWholeWord, -1},
        FindCase{"AccentedLetterIsABreak", QString::fromUtf8("äb"), 0, 0, "b", down | frWholeWord, 1},
        FindCase{"DigitsBelongToTheWord", "a1 1", 0, 0, "1", down | frWholeWord, 3},
        FindCase{"EmptyBuffer", "", 0, 0, "a", down, -1},
        FindCase{"EmptyText", "abc", 0, 0, "", down, -1},
        FindCase{"TextLongerThanBuffer", "ab", 0, 0, "abc", down, -1},
        FindCase{"SelectionPastTheEnd", "abc", 2, 5, "a", up, -1},
        FindCase{"NegativeSelection", "abc", -1, 0, "a", down, -1}),
    [](const testing::TestParamInfo<FindCase> &info) { return std::string(info.param.name); });

// Puts the anchor at start and the cursor at start + length, so the selection is [start, start +
// length).
void Select(QPlainTextEdit &memo, int start, int length)
{
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
}

// count is the number of replacements; lastStart is the position of the last one in the changed
// text, or -1 if there was none.
struct ReplaceCase
{
    const char *name;
    QString text;
    int selStart;
    QString find;
    QString replacement;
    FindOptions options;
    bool all;
    QString result;
    int count;
    int lastStart;
};

class ReplaceInTextTable : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceInTextTable, ReplacesAndEnds)
{
    const ReplaceCase &c = GetParam();
    QString text = c.text;
    const ReplaceResult r = ReplaceInText(text, c.selStart, 0, c.find, c.replacement, c.options, c.all);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.lastStart, c.lastStart);
}

// Backwards, each replacement lies to the right of the next hit, so earlier positions do not
// shift. The text a replacement inserts is never searched again ("xa" becomes "xaaa" with one
// replacement). In "Ab-aB", the second hit at 3 moves to 1 once the first is removed, so lastStart
// is 1.
INSTANTIATE_TEST_SUITE_P(
    Search, ReplaceInTextTable,
    testing::Values(
        ReplaceCase{"AllForwardsGrowing", "a b a", 0, "a", "aa", down, true, "aa b aa", 2, 5},
        ReplaceCase{"AllBackwardsGrowing", "a b a", 5, "a", "aa", up, true, "aa b aa", 2, 0},
        ReplaceCase{"AllBackwardsSurrounding", "xa", 2, "a", "aaa", up, true, "xaaa", 1, 1},
        ReplaceCase{"OneOnly", "a b a", 0, "a", "c", down, false, "c b a", 1, 0},
        ReplaceCase{"WholeWords", "ab abc ab", 0, "ab", "x", down | frWholeWord, true, "ab abc x", 1, 7},
        ReplaceCase{"CaseFoldedToEmpty", "Ab-aB", 0, "ab", "", down, true, "-", 2, 1},
        ReplaceCase{"NoHit", "abc", 0, "x", "y", down, true, "abc", 0, -1},
        // Each hit replaced by nothing ends the text for the whole-word test of the one before it.
        ReplaceCase{"AllBackwardsWholeWordsToNothing", "a a a ", 6, "a ", "", up | frWholeWord, true, "", 3, 0}),
    [](const testing::TestParamInfo<ReplaceCase> &info) { return std::string(info.param.name); });

// Replace all as the dialog describes it: search, replace the hit in the text, search again
// beyond the inserted text. The replacement put together in one pass must give the same.
ReplaceResult ReplaceHitByHit(QString &text, int selStart, int selLength, const QString &findText,
                              const QString &replaceText, FindOptions options)
{
    // Each hit is replaced in the text before the next search, so later positions already reflect
    // the change.
    ReplaceResult result;
    for (int hit; (hit = FindInBuffer(text, selStart, selLength, findText, options)) >= 0;) {
        text.replace(hit, findText.size(), replaceText);
        ++result.count;
        result.lastStart = hit;
        // Forwards, the search continues behind the inserted text; backwards, it continues from
        // the hit's start. Either way, a replacement is never searched again. After the first hit
        // the selection is empty.
        selStart = (options & frDown) ? hit + int(replaceText.size()) : hit;
        selLength = 0;
    }
    return result;
}

// A replace-all in a short text of a few letters and breaks, where hits touch and overlap.
struct RandomReplace
{
    // The five characters mix two cases of a, a b, a blank and a hyphen, so case folding and word
    // breaks both matter. Find texts of one to three characters make touching and overlapping hits
    // common. Every option value from 0 to 7 is drawn, and the selection always lies within the
    // text.
    explicit RandomReplace(std::mt19937 &random)
    {
        const QString letters = QStringLiteral("aAb -");
        const auto word = [&](int minLength, int maxLength) {
            QString w;
            for (int n = std::uniform_int_distribution(minLength, maxLength)(random); n > 0; --n)
                w += letters.at(std::uniform_int_distribution(0, int(letters.size()) - 1)(random));
            return w;
        };
        original = word(0, 14);
        find = word(1, 3);
        replacement = word(0, 3);
        options = FindOptions(std::uniform_int_distribution(0, 7)(random));
        selStart = std::uniform_int_distribution(0, int(original.size()))(random);
        selLength = std::uniform_int_distribution(0, int(original.size()) - selStart)(random);
    }
    QString original;
    QString find;
    QString replacement;
    FindOptions options;
    int selStart;
    int selLength;
};

TEST(ReplaceInText, AllGivesWhatReplacingHitByHitGives)
{
    // The fixed seed makes every run see the same cases.
    std::mt19937 random(59);
    for (int i = 0; i < 50000; ++i) {
        // The bindings follow RandomReplace's member order.
        const auto [original, find, replacement, options, selStart, selLength] = RandomReplace(random);
        QString expected = original;
        const ReplaceResult model = ReplaceHitByHit(expected, selStart, selLength, find, replacement, options);
        QString text = original;
        const ReplaceResult r = ReplaceInText(text, selStart, selLength, find, replacement, options, true);
        ASSERT_EQ(text, expected) << qPrintable(original + '|' + find + '|' + replacement) << ' ' << options << ' '
                                  << selStart << ' ' << selLength;
        ASSERT_EQ(r.count, model.count);
        ASSERT_EQ(r.lastStart, model.lastStart);
        // Searched a position at a time, it finds the same hits.
        const std::vector<int> hits = ReplaceHits(original, selStart, selLength, find, replacement, options, true);
        ReplaceSearch search(original, selStart, selLength, find, replacement, options, true);
        while (search.Continue(1)) {
        }
        ASSERT_EQ(search.Hits(), hits) << qPrintable(original + '|' + find + '|' + replacement) << ' ' << options;
        ASSERT_EQ(search.Searched(), original.size());
    }
}

MemoDocument *Document(QWidget &window, QPlainTextEdit &memo)
{
    // The caption source returns the number as text, and both file callbacks return an empty
    // string.
    const auto none = [](const QString &, auto &&) { return QString(); };
    return new MemoDocument(&window, &memo, [](int n) { return QString::number(n); }, none, none);
}

// Positions count each line end as one character, so the second "ver." starts at 22. The backward
// search from the selection at 22 finds "A1>" at 18. A miss or an empty find text still returns
// true, reports found as 0 through ShowSearchResult and leaves the selection as it was.
TEST(MemoDocument, FindSelectsTheHitAcrossLinesAndAMissLeavesTheSelection)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    QStringList results;
    document->ShowSearchResult = [&](bool found, const QString &text) { results << QString::number(found) + text; };
    memo.setPlainText("A1> ver.\nR7221 V2\nA1> ver.");
    Select(memo, 0, 0);
    ASSERT_TRUE(document->Find("VER.", frDown));
    EXPECT_EQ(memo.textCursor().selectionStart(), 4);
    EXPECT_EQ(memo.textCursor().selectedText(), "ver.");
    ASSERT_TRUE(document->Find("VER.", frDown));
    EXPECT_EQ(memo.textCursor().selectionStart(), 22);
    ASSERT_TRUE(document->Find("A1>", 0));   // backwards
    EXPECT_EQ(memo.textCursor().selectionStart(), 18);

    Select(memo, 1, 2);
    EXPECT_TRUE(document->Find("xyz", frDown));
    EXPECT_TRUE(document->Find("", frDown));
    EXPECT_EQ(memo.textCursor().selectionStart(), 1);
    EXPECT_EQ(memo.textCursor().selectionEnd(), 3);
    memo.clear();
    EXPECT_TRUE(document->Find("a", frDown));
    EXPECT_EQ(results, (QStringList{"1VER.", "1VER.", "1A1>", "0xyz", "0", "0a"}));
}

// The second "B:" starts at 8, behind "B: ver." and its line end. Both replacements are undone in
// one step. A replace with no hit reports 0, and a single replace from the current selection
// changes only the next hit.
TEST(MemoDocument, ReplaceSelectsTheLastReplacementAndUndoesInOneStep)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    memo.setPlainText("A1: ver.\nA1: dirn");
    Select(memo, 0, 0);
    EXPECT_TRUE(document->Replace("a1:", "B:", frDown, true));
    EXPECT_EQ(memo.toPlainText(), "B: ver.\nB: dirn");
    EXPECT_EQ(memo.textCursor().selectionStart(), 8);
    EXPECT_EQ(memo.textCursor().selectedText(), "B:");
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(memo.toPlainText(), "A1: ver.\nA1: dirn");
    QStringList results;
    document->ShowSearchResult = [&](bool found, const QString &text) { results << QString::number(found) + text; };
    EXPECT_TRUE(document->Replace("zz", "B:", frDown, true));
    EXPECT_TRUE(document->Replace("dirn", "B:", frDown, false));
    EXPECT_EQ(results, (QStringList{"0zz", "1dirn"}));
    EXPECT_EQ(memo.toPlainText(), "A1: ver.\nA1: B:");
}

// In the memo, where only what differs between a hit and its replacement is edited, a replace-all
// gives what it gives in the text, and selects the last replacement.
TEST(MemoDocument, AReplaceAllInTheMemoGivesWhatTheTextGives)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    std::mt19937 random(591);
    for (int i = 0; i < 3000; ++i) {
        const auto [original, find, replacement, options, selStart, selLength] = RandomReplace(random);
        QString expected = original;
        const ReplaceResult r = ReplaceInText(expected, selStart, selLength, find, replacement, options, true);
        memo.setPlainText(original);
        Select(memo, selStart, selLength);
        ASSERT_TRUE(document->Replace(find, replacement, options, true));
        // These short texts are finished within the call, so no event loop is needed.
        ASSERT_FALSE(document->Busy());
        const std::string trace = qPrintable(original + '|' + find + '|' + replacement + '|' + QString::number(options));
        ASSERT_EQ(memo.toPlainText(), expected) << trace;
        // With no hit the selection is left alone, so it is checked only when something was
        // replaced.
        if (r.count > 0) {
            ASSERT_EQ(memo.textCursor().selectionStart(), r.lastStart) << trace;
        }
    }
}

// The memo's text with many hits of "abc".
QString ManyHits()
{
    // 200000 lines, each holding one hit: large enough that find, replace and undo run in parts.
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("abc %1\n").arg(i);
    return text;
}

// The parts run from the event loop, so the helper pumps events until the document is idle, with a
// deadline against a hang. A failed ASSERT here returns from this helper only, not from the
// calling test.
void WaitUntilDone(const MemoDocument &document)
{
    QDeadlineTimer deadline(std::chrono::minutes(10));
    while (document.Busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(document.Busy());
}

// A replace-all over a large text is searched and replaced in parts: the events between them are
// served, the memo is read-only meanwhile, and the whole replacement is one undo step.
TEST(MemoDocument, AReplaceAllOfManyHitsLetsEventsThroughAndUndoesInOneStep)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    std::vector<int> progress;
    document->ShowProgress = [&](int percent) { progress.push_back(percent); };
    QStringList results;
    document->ShowSearchResult = [&](bool found, const QString &text) { results << QString::number(found) + text; };
    const QString text = ManyHits();
    memo.setPlainText(text);
    Select(memo, 0, 0);
    bool served = false;
    // The timer can fire only when events are served during the job, so served becomes true only
    // if the job yields while the memo is read-only.
    QTimer::singleShot(0, &memo, [&] { served = document->Busy() && memo.isReadOnly(); });
    ASSERT_TRUE(document->Replace("abc", "abcd", frDown, true));
    // A second request is refused while the first job is running.
    EXPECT_FALSE(document->Replace("abc", "x", frDown, true));   // one at a time
    WaitUntilDone(*document);
    EXPECT_TRUE(served);
    EXPECT_FALSE(memo.isReadOnly());
    ASSERT_GE(progress.size(), 2u);
    // Progress rises and ends at 100, and the result is reported once, at the end.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(results, QStringList{"1abc"});
    QString expected = text;
    expected.replace("abc", "abcd");
    EXPECT_EQ(memo.toPlainText(), expected);
    EXPECT_EQ(memo.textCursor().selectedText(), "abcd");
    EXPECT_EQ(memo.textCursor().selectionStart(), expected.lastIndexOf("abcd"));
}

// The undo of a large replace-all is one step that runs in parts; the steps before and after it stay.
TEST(MemoDocument, TheUndoOfAReplaceAllRunsInPartsAndKeepsTheOtherSteps)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    const QString text = ManyHits();
    memo.setPlainText(text);
    // The "X" before and the "Y" after the replace-all are separate undo steps. Undo removes "Y",
    // then the replace-all in parts, then "X".
    QTextCursor(memo.document()).insertText("X");
    Select(memo, 0, 0);
    ASSERT_TRUE(document->Replace("abc", "abcd", frDown, true));
    WaitUntilDone(*document);
    const QString replaced = memo.toPlainText();
    QTextCursor end(memo.document());
    end.movePosition(QTextCursor::End);
    end.insertText("Y");

    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(memo.toPlainText(), replaced);
    bool served = false;
    QTimer::singleShot(0, &memo, [&] { served = document->Busy() && memo.isReadOnly(); });
    ASSERT_TRUE(document->Undo());
    EXPECT_FALSE(document->Undo());   // one at a time
    WaitUntilDone(*document);
    EXPECT_TRUE(served);
    EXPECT_EQ(memo.toPlainText(), "X" + text);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(memo.toPlainText(), text);
}

// A find in a large text reads and searches it in parts, the events served between them; Cancel
// leaves the selection.
TEST(MemoDocument, AFindInALargeTextRunsInParts)
{
    FakeClock clock;
    clock.step = 1000;   // every look at the clock ends the turn: one part a turn
    setProgramClock(&clock);
    // The scope guard puts back the program clock even when an ASSERT ends the test early.
    const auto restore = qScopeGuard([] { setProgramClock(nullptr); });
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    QStringList results;
    document->ShowSearchResult = [&](bool found, const QString &text) { results << QString::number(found) + text; };
    std::vector<int> progress;
    document->ShowProgress = [&](int percent) { progress.push_back(percent); };
    const QString text = ManyHits() + "end";
    memo.setPlainText(text);
    Select(memo, 0, 0);

    // Cancelled at once, the find leaves the selection at 0 and reports no result.
    ASSERT_TRUE(document->Find("END", frDown));
    EXPECT_TRUE(document->Busy());
    document->Cancel();
    EXPECT_EQ(memo.textCursor().selectionEnd(), 0);
    EXPECT_TRUE(results.isEmpty());

    bool served = false;
    QTimer::singleShot(0, &memo, [&] { served = document->Busy() && memo.isReadOnly(); });
    progress.clear();
    ASSERT_TRUE(document->Find("END", frDown));
    EXPECT_FALSE(document->Find("abc", frDown));   // one at a time
    WaitUntilDone(*document);
    EXPECT_TRUE(served);
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_GT(progress.size(), 10u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The case-folded search for "END" selects the lower-case "end" at the very end of the text.
    EXPECT_EQ(memo.textCursor().selectionStart(), text.size() - 3);
    EXPECT_EQ(memo.textCursor().selectedText(), "end");
    EXPECT_EQ(results, QStringList{"1END"});
}

// Cancelled part way, the replacements made so far are one undo step, and no result is shown.
TEST(MemoDocument, AReplaceAllCancelledPartWayUndoesInOneStep)
{
    QWidget window;
    QPlainTextEdit memo(&window);
    MemoDocument *document = Document(window, memo);
    bool shown = false;
    document->ShowSearchResult = [&](bool, const QString &) { shown = true; };
    const QString text = ManyHits();
    memo.setPlainText(text);
    Select(memo, 0, 0);
    ASSERT_TRUE(document->Replace("abc", "abcd", frDown, true));
    // Events are served until the text first changes, so at least one part has been replaced
    // before Cancel.
    QDeadlineTimer deadline(std::chrono::minutes(10));
    while (memo.toPlainText() == text && !deadline.hasExpired())
        QCoreApplication::processEvents();
    document->Cancel();
    // Cancel takes effect within the call: the document is idle and the memo is writable again.
    EXPECT_FALSE(document->Busy());
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_FALSE(shown);
    const QString partly = memo.toPlainText();
    EXPECT_TRUE(partly.contains("abcd") && partly.contains("abc "));
    ASSERT_TRUE(document->Undo());
    WaitUntilDone(*document);
    EXPECT_EQ(memo.toPlainText(), text);
}

// A file comes in parts, the events served between them; a line that goes on in the next part
// and a CR LF split between two parts come out whole.
TEST(MemoDocument, AFileLoadsInPartsAndItsLinesComeOutWhole)
{
    QTemporaryDir dir;
    QByteArray bytes;
    // Fills the file with 100-byte lines, CR LF included, to a little below 65535 bytes.
    while (bytes.size() < 65535 - 536)
        bytes += QByteArray(98, 'x') + "\r\n";
    bytes += QByteArray(65535 - bytes.size(), 'y') + "\r\n";   // the CR ends the first 64 KiB
    // About 4 MB, so the load takes many parts.
    while (bytes.size() < 4'000'000)
        bytes += "A1> Kanal## 1..24 12,5;13,75;Zaehler 7;0;0;0\r\n";
    const QString name = dir.filePath("big.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QWidget window;
    QPlainTextEdit memo(&window);
    // The open callback reads the file through TextFileReader as Ansi.
    const auto open = [](const QString &fileName, TextFileReader &reader) {
        return reader.Open(fileName, TextFileReader::Ansi);
    };
    auto *document = new MemoDocument(&window, &memo, [](int n) { return QString::number(n); }, open,
                                      [](const QString &, const QByteArray &) { return QString(); });
    bool served = false;
    QTimer::singleShot(0, &memo, [&] { served = document->Busy() && memo.isReadOnly(); });
    ASSERT_TRUE(document->Open(name));
    WaitUntilDone(*document);
    EXPECT_TRUE(served);
    // The memo holds the bytes read as Latin-1, with every CR LF turned into LF and without the
    // final line end. Loading leaves no modification and no undo step.
    EXPECT_EQ(memo.toPlainText(), QString::fromLatin1(bytes).replace("\r\n", "\n").chopped(1));
    EXPECT_FALSE(memo.document()->isModified());
    EXPECT_FALSE(memo.document()->isUndoAvailable());
}

// Finds a button by its caption; throwing when there is none makes the test fail.
QPushButton *Button(const QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    throw std::runtime_error("no button " + text.toStdString());
}

// Stands in for a program's captions: "<language>:<number>".
struct FakeTexts
{
    QString language = "ger";
    // The lambda reads language on every call, so a later change shows in the dialog's texts. The
    // FakeTexts object must outlive the dialog.
    TFindDialog::TextSource source()
    {
        return [this](int n) { return language + ':' + QString::number(n); };
    }
};

// Find next stays disabled while there is no find text. SetOptions replaces the whole set rather
// than adding to it. The button clicked first emits replace with a true first argument, and find
// next emits findNext once.
TEST(TFindDialog, ReportsOptionsAndButtons)
{
    FakeTexts texts;
    TFindDialog dialog(TFindDialog::Replace, texts.source());
    QSignalSpy finds(&dialog, &TFindDialog::findNext);
    QSignalSpy replaces(&dialog, &TFindDialog::replace);
    QPushButton *findNext = Button(dialog, "ger:2969");
    EXPECT_FALSE(findNext->isEnabled());   // nothing to find yet

    dialog.SetFindText("abc");
    dialog.SetOptions(frMatchCase | frWholeWord);
    EXPECT_EQ(dialog.Options(), FindOptions(frMatchCase | frWholeWord));
    dialog.SetOptions(frDown);
    EXPECT_EQ(dialog.Options(), FindOptions(frDown));

    Button(dialog, "ger:2971")->click();
    findNext->click();
    ASSERT_EQ(replaces.count(), 1);
    EXPECT_TRUE(replaces.at(0).at(0).toBool());
    EXPECT_EQ(finds.count(), 1);
    EXPECT_EQ(dialog.FindText(), "abc");
}

TEST(TFindDialog, FindModeHasNoReplaceButtons)
{
    FakeTexts texts;
    TFindDialog dialog(TFindDialog::Find, texts.source());
    // Find mode has exactly two buttons.
    EXPECT_EQ(dialog.findChildren<QPushButton *>().size(), 2);   // find next, cancel
    EXPECT_EQ(dialog.ReplaceText(), "");
}

// Every text of the dialog is a caption of the program, and it follows a language switch the
// next time the dialog is shown.
TEST(TFindDialog, TakesEveryTextFromTheProgramWhenShown)
{
    // The sorted texts shown must equal every caption number from ReplaceCaption to Cancel, each
    // used once. A language switch takes effect only the next time the dialog is shown.
    FakeTexts texts;
    TFindDialog dialog(TFindDialog::Replace, texts.source());
    const auto shown = [&dialog] {
        QStringList all{dialog.windowTitle()};
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            all << l->text();
        for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
            all << b->text();
        for (const QGroupBox *g : dialog.findChildren<QGroupBox *>())
            all << g->title();
        all.sort();
        return all;
    };
    QStringList expected;
    for (int n = SearchTextId::ReplaceCaption; n <= SearchTextId::Cancel; ++n)
        expected << "ger:" + QString::number(n);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(TFindDialog(TFindDialog::Find, texts.source()).windowTitle(), "ger:2960");

    dialog.show();
    texts.language = "eng";
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "eng:2961");
    EXPECT_EQ(Button(dialog, "eng:2972")->text(), "eng:2972");
}

} // namespace
