#include "Terminal.h"

#include "Search.h"

#include "ClientTexts.h"
#include "CodePage.h"
#include "ImageList.h"
#include "MemoDocument.h"
#include "ModalAnswers.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "WindowsTestSupport.h"

#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A terminal window in a main window that has no server: its first command stays in flight, the
// others in the queue.
class TerminalForm : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        form = new TTermForm(*main);
        main->MdiArea()->addSubWindow(form);
        id = WindowRegistry::instance().add(form);
        main->show();
        form->show();
        form->Memo1->setFocus();
    }

    // The texts of the commands the session holds for the window, in order.
    QStringList commands()
    {
        QCoreApplication::processEvents();
        QStringList texts;
        const InFlightCommand &inFlight = main->Session().InFlight();
        if (inFlight.Busy && inFlight.Key == id)
            texts << inFlight.Text;
        for (const CommandRecord &record : main->Session().CommandQueue())
            if (record.Key == id)
                texts << record.Text;
        return texts;
    }

    void setText(const QString &text)
    {
        form->Memo1->setPlainText(text);
        form->Memo1->moveCursor(QTextCursor::End);
    }

    void deliverReply(QStringList lines)
    {
        form->StationReply(lines, 0);
    }

    static void triggerPaste(const QList<QAction *> &actions)
    {
        const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction *a) {
            return a->shortcut() == QKeySequence::Paste || a->objectName() == "edit-paste";
        });
        ASSERT_NE(paste, actions.end());
        (*paste)->trigger();
    }

    // Long work on the memo goes one part a turn of the loop, however fast the machine: every look
    // at the clock takes longer than a turn.
    void onePartPerTurn() { fakeClock.step = 1000; }

    // Opens the file, which holds "old", and puts many lines of format (%1 their number) into the
    // memo in place of it: long work for the memo.
    QStringList openManyLines(const QString &name, const QString &format)
    {
        writeAll(name, "old\r\n");
        EXPECT_TRUE(form->Open(name));
        QStringList lines;
        for (int i = 0; i < 10'000; ++i)
            lines << format.arg(i);
        setText(lines.join('\n'));
        return lines;
    }

    TTermForm *form = nullptr;
    int32_t id = 0;
};

} // namespace

TEST_F(TerminalForm, EnterSendsTheWholeCaretLineAndAddsNoNewLine)
{
    setText("first\nA1> ver.");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    EXPECT_EQ(commands(), QStringList{"\x02" "A1> ver.\r\x1A"});
    EXPECT_EQ(form->Memo1->toPlainText(), "first\nA1> ver.");
}

// While a line waits for its reply, what the operator types starts a line of its own, so that
// the next Enter sends only that; after the reply, typing goes on at the prompt.
TEST_F(TerminalForm, InputTypedWhileALineIsInFlightStartsItsOwnLine)
{
    setText("A1>ver");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClicks(form->Memo1, "whoami");
    EXPECT_EQ(form->Memo1->toPlainText(), "A1>ver\nwhoami");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    EXPECT_EQ(commands(), (QStringList{"\x02" "A1>ver\r\x1A", "\x02" "whoami\r\x1A"}));

    form->StationTimeout();   // the caret stays on the line in flight
    QTest::keyClicks(form->Memo1, "dir");
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith("\ndir")) << form->Memo1->toPlainText().toStdString();
    EXPECT_FALSE(form->Memo1->toPlainText().contains("whoamidir"));

    QTest::keyClick(form->Memo1, Qt::Key_Return);
    deliverReply({"", "A1>"});
    QTest::keyClicks(form->Memo1, "ver");
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith("\nA1>ver")) << form->Memo1->toPlainText().toStdString();
}

// Pasted text is input like typed text, by key, by the Edit menu or by the memo's own menu.
TEST_F(TerminalForm, TextPastedWhileALineIsInFlightStartsItsOwnLine)
{
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Ctrl+V", [this] { QTest::keyClick(form->Memo1, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [this] { QTest::keyClick(form->Memo1, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Edit menu", [this] { triggerPaste(form->Edit1->actions()); }},
        {"memo menu", [this] {
             std::unique_ptr<QMenu> menu(form->Memo1->createStandardContextMenu());
             triggerPaste(menu->actions());
         }},
    };
    QGuiApplication::clipboard()->setText("whoami");
    for (const auto &[name, paste] : ways) {
        setText("A1>ver");
        QTest::keyClick(form->Memo1, Qt::Key_Return);
        paste();
        EXPECT_EQ(form->Memo1->toPlainText(), "A1>ver\nwhoami") << name;
        deliverReply({"", "A1>"});
    }
}

// A new terminal shows 80 columns and 24 lines where the area has room, and stays inside a
// smaller area.
TEST_F(TerminalForm, ANewTerminalShowsAWholeScreenOfTextInsideItsArea)
{
    for (const QSize mainSize : {QSize(1400, 1000), QSize(500, 350)}) {
        main->resize(mainSize);
        QCoreApplication::processEvents();
        auto *terminal = new TTermForm(*main);
        main->MdiArea()->addSubWindow(terminal);
        terminal->show();
        const QRect area = main->MdiArea()->viewport()->rect();
        EXPECT_TRUE(area.contains(terminal->geometry())) << mainSize.width();
        const QFontMetrics metrics(terminal->Memo1->font());
        const QSize shown = terminal->Memo1->viewport()->size();
        if (mainSize.width() > 1000) {
            EXPECT_GE(shown.width(), metrics.horizontalAdvance('0') * 80);
            EXPECT_GE(shown.height(), metrics.lineSpacing() * 24);
        }
        terminal->close();
    }
}

TEST_F(TerminalForm, TheCursorShowsACommandInFlightUntilItsReplyOrTimeout)
{
    setText("A1> ver.");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    EXPECT_EQ(ScreenCursor(), Qt::WaitCursor);
    deliverReply({"", "A1>"});
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);

    QTest::keyClick(form->Memo1, Qt::Key_Return);
    EXPECT_EQ(ScreenCursor(), Qt::WaitCursor);
    form->StationTimeout();
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

TEST_F(TerminalForm, ASelectionSendsEveryLineEmptyOnesIncluded)
{
    setText("A1> ver.\n\nB: dirn\nrest");
    QTextCursor cursor = form->Memo1->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(QString("A1> ver.\n\nB: dirn").size(), QTextCursor::KeepAnchor);
    form->Memo1->setTextCursor(cursor);
    form->Blocksenden1Click();
    EXPECT_EQ(commands(), (QStringList{"\x02" "A1> ver.\r\x1A", "\x02\r\x1A", "\x02" "B: dirn\r\x1A"}));
}

TEST_F(TerminalForm, ReplyAppendsItsNonEmptyLinesFromTheOemCodePage)
{
    setText("A1> ver.");
    deliverReply({"", AnsiToUnicode("R7222 Gr\x81\xE1"), "", "A1>"});
    EXPECT_EQ(form->Memo1->toPlainText(), QString::fromUtf8("A1> ver.\nR7222 Grüß\nA1>"));
    EXPECT_TRUE(form->Memo1->textCursor().atEnd());
}

TEST_F(TerminalForm, ATimeoutAddsItsLineOnceUntilTheNextReply)
{
    setText("A1>");
    form->StationTimeout();
    form->StationTimeout();
    EXPECT_EQ(form->Memo1->blockCount(), 2);
    deliverReply({"", "A1>"});
    form->StationTimeout();
    EXPECT_EQ(form->Memo1->blockCount(), 4);
}

TEST_F(TerminalForm, ShortcutsEmptyTheMemoAndAbortTheTransfer)
{
    setText("one\ntwo");
    form->Memo1->moveCursor(QTextCursor::Start);
    QTest::keyClick(form->Memo1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form->Memo1->toPlainText(), "");

    QTest::keyClick(form->Memo1, Qt::Key_Backspace, Qt::AltModifier);
    QCoreApplication::processEvents();
    int prompts = 0;
    for (const CommandRecord &record : main->Session().CommandQueue())
        prompts += record.Text == "\x02\r\r\x1A";
    EXPECT_EQ(prompts + main->Session().InFlight().Busy, 2);
}

TEST_F(TerminalForm, CaretPositionIsReportedAndClearedOnClose)
{
    QSignalSpy caret(form, &TTermForm::caretPositionChanged);
    setText("ab\ncdef");
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last(), (QList<QVariant>{1, 4, 4}));

    main->QueuePeriodicCommand(id, "A1: Kanal## **", 1000);
    form->close();
    EXPECT_EQ(caret.last(), (QList<QVariant>{0, 0, 0}));
    EXPECT_EQ(main->Session().PeriodicList().Count(), 0);
}

TEST_F(TerminalForm, OpenAndSaveKeepUmlautsOfADatFileAndLeaveABak)
{
    const QString name = dir.filePath("t.dat");
    writeAll(name, "A1> \x84\x94\x81\xE1\r\n");
    ASSERT_TRUE(form->Open(name));
    EXPECT_EQ(form->windowTitle(), "t.dat");
    EXPECT_EQ(form->Memo1->toPlainText(), QString::fromUtf8("A1> äöüß"));

    form->Memo1->appendPlainText("A1>");
    form->Save1Click();
    EXPECT_EQ(readAll(name), QByteArray("A1> \x84\x94\x81\xE1\r\nA1>\r\n"));
    EXPECT_EQ(readAll(dir.filePath("t.BAK")), QByteArray("A1> \x84\x94\x81\xE1\r\n"));
    EXPECT_FALSE(form->Memo1->document()->isModified());
}

// Loaded and saved unchanged, a file is the same byte for byte: it does not grow by a line.
TEST_F(TerminalForm, AFileSavedUnchangedStaysTheSame)
{
    // No-break spaces: 0xFF in code page 850, 0xA0 in Windows-1252.
    const std::pair<const char *, QByteArray> files[] = {
        {"same.dat", "a\r\nb\r\n"}, {"same.dat", "a\r\n\r\nb\r\n\r\n"}, {"same.dat", "x\r\n"}, {"same.dat", ""},
        {"same.dat", "A1> \x84\x94\xff\r\n"}, {"same.txt", "Z\xe4hler\xa0" "1\r\n"}};
    for (const auto &[file, bytes] : files) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        const QString name = dir.filePath(file);
        writeAll(name, bytes);
        ASSERT_TRUE(form->Open(name));
        form->Save1Click();
        ASSERT_TRUE(form->Open(name));
        form->Save1Click();
        EXPECT_EQ(readAll(name), bytes);
    }
}

// A large file comes in parts: the window serves its events meanwhile, shows how far it has come
// and takes no command, and in the end holds the file unchanged, a reply that came meanwhile below it.
TEST_F(TerminalForm, ALargeFileComesInPartsWhileTheWindowAnswers)
{
    onePartPerTurn();
    QByteArray bytes;
    while (bytes.size() < 4'000'000)
        bytes += "A1> Kanal## 1..24 12,5;13,75;Zaehler 7;0;0;0\r\n";
    const QString name = dir.filePath("big.txt");
    writeAll(name, bytes);
    QStringList progress;
    QObject::connect(form, &TTermForm::progressChanged, [&](const QString &text) { progress << text; });
    bool served = false;
    QTimer::singleShot(0, form, [&] { served = form->Memo1->isReadOnly(); });
    ASSERT_TRUE(form->Open(name));
    EXPECT_TRUE(form->Memo1->isReadOnly());
    QTest::keyClick(form->Memo1, Qt::Key_Return);   // sends nothing while the text comes in
    deliverReply({"A1> ok"});                        // shown below the whole text
    ASSERT_TRUE(WaitFor([&] { return !form->Memo1->isReadOnly(); }, 600000));
    EXPECT_TRUE(served);
    ASSERT_GE(progress.size(), 2);
    EXPECT_TRUE(progress.first().startsWith("big.txt: ")) << progress.first().toStdString();
    EXPECT_EQ(progress.last(), "");
    EXPECT_EQ(form->Memo1->toPlainText(), QString::fromLatin1(bytes).replace("\r\n", "\n").chopped(1) + "\nA1> ok");
    const QList<QAction *> actions = form->actions();
    EXPECT_TRUE(std::all_of(actions.begin(), actions.end(), [](const QAction *a) { return a->isEnabled(); }));
    EXPECT_EQ(commands(), QStringList());
}

// Lines that no machine loads in one turn of the window's loop (an idle one takes about 4 MB a turn).
QByteArray LinesForManyTurns()
{
    return QByteArray(32'000'000, 'x').replace(QByteArray(100, 'x'), QByteArray(99, 'x') + '\n');
}

TEST_F(TerminalForm, EscCancelsALoadAndClosesTheWindow)
{
    onePartPerTurn();
    const QString name = dir.filePath("big.txt");
    writeAll(name, LinesForManyTurns());
    QPointer<TTermForm> window = form;
    ASSERT_TRUE(form->Open(name));
    ASSERT_TRUE(form->Memo1->isReadOnly());   // still loading
    QTest::keyClick(form->Memo1, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !window || window->isHidden(); }));
}

// A large text is saved in parts while the window serves its events, the file written whole at the
// end; Esc cancels a save and leaves the old file as it was.
TEST_F(TerminalForm, ALargeTextIsSavedInPartsAndEscLeavesTheOldFile)
{
    onePartPerTurn();
    const QString name = dir.filePath("big.dat");
    QStringList lines = openManyLines(name, QString::fromUtf8("A1> %1 \u00e4"));
    form->Memo1->appendPlainText("A1>");
    lines << "A1>";
    QStringList progress;
    QObject::connect(form, &TTermForm::progressChanged, [&](const QString &text) { progress << text; });

    form->Save1Click();
    ASSERT_TRUE(form->Memo1->isReadOnly());   // still saving
    QTest::keyClick(form->Memo1, Qt::Key_Escape);
    EXPECT_FALSE(form->Memo1->isReadOnly());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Memo1->document()->isModified());
    EXPECT_EQ(readAll(name), "old\r\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("big.BAK")));

    bool served = false;
    QTimer::singleShot(0, form, [&] { served = form->Memo1->isReadOnly(); });
    progress.clear();
    form->Save1Click();
    ASSERT_TRUE(WaitFor([&] { return !form->Memo1->isReadOnly(); }));
    EXPECT_TRUE(served);
    ASSERT_GE(progress.size(), 3);
    EXPECT_TRUE(progress.first().startsWith("big.dat: ")) << progress.first().toStdString();
    EXPECT_EQ(progress.last(), "");
    EXPECT_EQ(readAll(name), UnicodeToOem(lines.join("\r\n") + "\r\n"));
    EXPECT_EQ(readAll(dir.filePath("big.BAK")), "old\r\n");
    EXPECT_FALSE(form->Memo1->document()->isModified());
}

// A window closed while it saves writes the whole file first.
TEST_F(TerminalForm, AWindowClosedWhileItSavesWritesTheWholeFile)
{
    onePartPerTurn();
    const QString name = dir.filePath("big.txt");
    const QStringList lines = openManyLines(name, "A1> %1");
    form->Save1Click();
    ASSERT_TRUE(form->Memo1->isReadOnly());   // still saving
    QPointer<TTermForm> window = form;
    form->close();
    EXPECT_TRUE(!window || window->isHidden());
    EXPECT_EQ(readAll(name), (lines.join("\r\n") + "\r\n").toLatin1());
}

// A file that shrinks while it comes in is reported and the window closes: no part of it is kept to
// be saved over it.
TEST_F(TerminalForm, AFileThatShrinksWhileLoadingIsReportedAndTheWindowCloses)
{
    onePartPerTurn();
    const QString name = dir.filePath("big.txt");
    writeAll(name, LinesForManyTurns());
    QPointer<TTermForm> window = form;
    QObject::connect(form, &TTermForm::progressChanged, [&](const QString &text) {
        if (!text.isEmpty())
            QFile::resize(name, 1000);
    });
    ModalAnswers answers;
    ASSERT_TRUE(form->Open(name));
    EXPECT_TRUE(WaitFor([&] { return !window || window->isHidden(); }));
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_TRUE(answers.seen.at(0).contains("File changed while being read: " + name)) << answers.seen.at(0).toStdString();
    EXPECT_EQ(readAll(name).size(), 1000);
}

// Lines longer than the memo lays out in time are refused with a message.
TEST_F(TerminalForm, AFileWithAnOverlongLineIsRefused)
{
    const QString name = dir.filePath("long.txt");
    writeAll(name, "short\r\n" + QByteArray(MemoDocument::MaxLineLength + 1, 'x') + "\r\n");
    setText("kept");
    ModalAnswers answers;
    EXPECT_FALSE(form->Open(name));
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_TRUE(answers.seen.at(0).contains("Line 2 too long")) << answers.seen.at(0).toStdString();
    EXPECT_EQ(form->Memo1->toPlainText(), "kept");
}

TEST_F(TerminalForm, AReadOnlyFileIsSavedUnderAnotherName)
{
    const QString name = dir.filePath("ro.txt");
    writeAll(name, "old\r\n");
    ASSERT_TRUE(form->Open(name));
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup);
    setText(QString::fromUtf8("neu €"));

    const QString other = dir.filePath("other.txt");
    ModalAnswers answers;
    answers.fileName = other;
    form->Save1Click();
    ASSERT_EQ(answers.seen.size(), 2) << answers.seen.join("|").toStdString();
    EXPECT_TRUE(answers.seen.at(0).contains(name)) << answers.seen.at(0).toStdString();
    EXPECT_EQ(answers.seen.at(1), "QFileDialog");
    EXPECT_EQ(readAll(name), QByteArray("old\r\n"));
    EXPECT_EQ(readAll(other), QByteArray("neu \x80\r\n"));
    EXPECT_EQ(form->TermFileName, other);
    EXPECT_EQ(form->windowTitle(), "other.txt");
}

TEST_F(TerminalForm, AFileThatCannotBeReadLeavesTheMemo)
{
    setText("kept");
    ModalAnswers answers;
    EXPECT_FALSE(form->Open(dir.filePath("missing.txt")));
    EXPECT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(form->Memo1->toPlainText(), "kept");
    EXPECT_TRUE(form->TermFileName.isEmpty());
}

TEST_F(TerminalForm, FindSelectsTheHitAndReportsAMiss)
{
    setText("A1> ver.\nA1> dirn");
    form->Memo1->moveCursor(QTextCursor::Start);
    form->Suche1Click();
    auto *dialog = form->findChild<TFindDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetFindText("DIRN");
    dialog->SetOptions(frDown);
    emit dialog->findNext();
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), "dirn");

    ModalAnswers answers;
    emit dialog->findNext();
    EXPECT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), "dirn");
}

// A find through a large text runs in parts; its progress has ended when the miss is told.
TEST_F(TerminalForm, AFindInPartsEndsItsProgressBeforeTellingTheResult)
{
    onePartPerTurn();
    openManyLines(dir.filePath("big.txt"), "A1> %1");
    form->Memo1->moveCursor(QTextCursor::Start);
    ModalAnswers answers;
    QStringList progress;
    std::vector<qsizetype> boxesSeen;   // at each progress
    QObject::connect(form, &TTermForm::progressChanged, [&](const QString &text) {
        progress << text;
        boxesSeen.push_back(answers.seen.size());
    });
    form->Suche1Click();
    auto *dialog = form->findChild<TFindDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetFindText("nowhere");
    dialog->SetOptions(frDown);
    emit dialog->findNext();
    ASSERT_TRUE(WaitFor([&] { return answers.seen.size() == 1; }));
    EXPECT_TRUE(answers.seen.at(0).contains("nowhere")) << answers.seen.at(0).toStdString();
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.last(), "");
    EXPECT_EQ(boxesSeen.back(), 0);
    EXPECT_FALSE(form->Memo1->isReadOnly());
}

TEST_F(TerminalForm, PrintingBreaksLongTextsIntoPages)
{
    auto pages = [this](int lines) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QString("A1> line %1").arg(i);
        setText(text.join('\n'));
        const QString pdf = dir.filePath(QString("print%1.pdf").arg(lines));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        form->PrintTo(printer);
        int count = 0;
        auto it = QRegularExpression("/Type\\s*/Page(?!s)").globalMatch(QString::fromLatin1(readAll(pdf)));
        for (; it.hasNext(); it.next())
            ++count;
        return count;
    };
    EXPECT_EQ(pages(3), 1);
    EXPECT_GT(pages(400), 1);
}

// Its print item prints on the printer chosen in Printer setup, as every window does.
TEST_F(TerminalForm, PrintsOnTheChosenPrinter)
{
    setText("A1> ver.\nR7222 V3.1;ZENTRALE");
    const QString pdf = dir.filePath("terminal.pdf");
    DefaultPrinter().setOutputFormat(QPrinter::PdfFormat);
    DefaultPrinter().setOutputFileName(pdf);
    ModalAnswers answers;
    form->Print1Click();
    DefaultPrinter().setOutputFileName(QString());
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(" | ").toStdString();
    const QString text = PdfTextLines(readAll(pdf)).join('\n');
    EXPECT_TRUE(text.contains("R7222 V3.1;ZENTRALE")) << text.toStdString();
    EXPECT_TRUE(text.contains(form->windowTitle().section(' ', 0, 0))) << text.toStdString();
}

TEST_F(TerminalForm, ItsMenusStandInTheMenuBarInPlaceOfTheTerminalMenuWhileItIsActive)
{
    auto menuBar = [this] {
        QStringList captions;
        for (const QAction *menu : main->menuBar()->actions())
            if (menu->isVisible())
                captions << menu->text();
        return captions;
    };
    const QStringList own = {"&Programm", "&Terminal", "&Konfigurieren", "&Anzeige", "&Fenster", "&Hilfe"};
    const QStringList merged = {"&Programm", "&Terminal", "&Bearbeiten", "&Konfigurieren", "&Anzeige", "&Fenster", "&Hilfe"};
    main->MdiArea()->setActiveSubWindow(form);
    EXPECT_EQ(menuBar(), merged);
    EXPECT_FALSE(main->Menu().Terminal1->isVisible());
    EXPECT_TRUE(main->menuBar()->actions().contains(form->File1->menuAction()));

    main->RequestHelpText("Kanal");   // the help-text window becomes the active child
    EXPECT_EQ(menuBar(), own);
    EXPECT_TRUE(main->Menu().Terminal1->isVisible());
    main->MdiArea()->setActiveSubWindow(form);
    EXPECT_EQ(menuBar(), merged);

    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuBar(), own);
}

TEST_F(TerminalForm, MenusAndWindowCarryThePicturesOfTheImageList)
{
    EXPECT_EQ(pictures(form->File1->actions()), imageList({6, 7, -1, 8, -1, 14}));
    EXPECT_EQ(pictures(form->Edit1->actions()), imageList({3, 0, 1, 2, 78, 9, 13, 35, 21, 5, 44}));
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(picture(form->windowIcon()), picture(ImageListIcon(6)));
}

TEST_F(TerminalForm, WindowSectionKeepsPositionAndStation)
{
    form->setGeometry(20, 10, 300, 200);
    form->TermStation = 11;
    form->SaveState(2);
    EXPECT_EQ(main->IniReadString("Term2", "POSI", ""), "10;20;300;200");
    EXPECT_EQ(main->IniReadString("Term2", "STATION", ""), "B:");   // "B: ", read back trimmed

    form->RestoreState(3);      // no section of its own: the bare prefix section, here none
    EXPECT_EQ(form->TermStation, 0);
    main->IniWriteString("Term", "POSI", "30;40;320;220");
    main->IniWriteString("Term", "STATION", "A1: ");
    form->RestoreState(3);
    EXPECT_EQ(form->geometry(), QRect(40, 30, 320, 220));
    EXPECT_EQ(form->TermStation, 2);
    form->RestoreState(2);
    EXPECT_EQ(form->geometry(), QRect(20, 10, 300, 200));
    EXPECT_EQ(form->TermStation, 11);

    main->close();              // the settings file is gone: the window keeps what it has
    EXPECT_EQ(main->Settings(), nullptr);
    form->SaveState(2);
    form->RestoreState(3);
    EXPECT_EQ(form->TermStation, 11);
}
