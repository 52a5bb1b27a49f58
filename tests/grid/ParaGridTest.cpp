#include "ParaGrid.h"
#include "GridTestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ParaGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.SetColumns({ColumnStyle("", ColText), ColumnStyle("LonID", ColIdentifier, 12),
                         ColumnStyle("Puls", ColNumber, 4),
                         ColumnStyle("Mode", ColList, 1, 10, "AUS;EIN;PROG"),
                         ColumnStyle("Type", ColReadOnly)},
                        "Test");
        grid.SetRowTitles({"", "R1", "R2", "R3"});
        grid.SetColumnValues(1, "000000000000;000000000000;000000000000", ';');
        for (int col = 2; col < grid.ColCount(); ++col)
            grid.SetColumnValues(col, "0;0;0", ';');
        grid.resize(600, 300);
        grid.show();
        grid.SetCurrentCell(1, 1);
    }

    // Opens the editor on the current cell and types text into it.
    QLineEdit *Type(const QString &text)
    {
        grid.edit(grid.currentIndex());
        QLineEdit *editor = OpenEditor();
        if (editor) {
            editor->selectAll();
            editor->del();
            QTest::keyClicks(editor, text);
        }
        return editor;
    }

    // Closed editors linger until the event loop deletes them.
    QLineEdit *OpenEditor() const
    {
        for (QLineEdit *editor : grid.findChildren<QLineEdit *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    bool Editing() const { return OpenEditor() != nullptr; }

    TParaGrid grid;
};

int PdfPages(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace

TEST_F(ParaGridTest, FixedCellsNeverBecomeCurrent)
{
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Left);
    grid.SetCurrentCell(0, 2);
    grid.SetCurrentCell(2, 0);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(1, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(1, 2)) & Qt::ItemIsEditable);

    // A change of the row count keeps the current cell.
    grid.SetCurrentCell(2, 2);
    grid.SetRowCount(10);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.model()->rowCount(), 10);
}

TEST_F(ParaGridTest, RefusedIdentifierStaysAndIsCheckedAgain)
{
    QSignalSpy errors(&grid, &TParaGrid::OnError);
    QSignalSpy changes(&grid, &TParaGrid::OnChange);

    QLineEdit *editor = Type("xyz");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "xyz");
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.GetCell(1, 1), "000000000000");

    // The same cell is checked again: typing the bad value once more is refused once more.
    Type("zz");
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(grid.Col(), 1);

    Type("1a2b");
    grid.SetCurrentCell(2, 1);
    EXPECT_EQ(grid.Col(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 1);
    EXPECT_EQ(changes.at(0).at(2).toString(), "000000000000/000000001A2B");
}

TEST_F(ParaGridTest, OpenEditorIsCommittedBeforeCommandsAndCounts)
{
    grid.SetCurrentCell(2, 2);
    Type("12");
    EXPECT_TRUE(Editing());
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 2=12");
    EXPECT_FALSE(Editing());

    QSignalSpy errors(&grid, &TParaGrid::OnError);
    grid.SetCurrentCell(1, 3);
    Type("bad id");
    EXPECT_EQ(grid.CountChanged(), 1);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(grid.BuildCommands(1, "LonID## **", false).join('|'), "");
}

static QStringList g_warnings;   // what Qt warns while a test step runs

TEST_F(ParaGridTest, EditorClosedByTheViewIsNotCommittedAgain)
{
    grid.SetCurrentCell(2, 1);
    Type("12");
    grid.SetCurrentCell(2, 2);                  // the view commits and closes the editor
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { g_warnings << text; });
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 1=12");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
}

TEST_F(ParaGridTest, KeysAndDoubleClicksStepChoiceCells)
{
    grid.SetCurrentCell(3, 1);
    const char *expected[] = {"1", "2", "0"};
    for (const char *value : expected) {
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.GetCell(3, 1), value);
    }
    QTest::keyClick(&grid, Qt::Key_A);
    EXPECT_EQ(grid.GetCell(3, 1), "2");
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_EQ(grid.GetCell(3, 1), "1");
    EXPECT_FALSE(Editing());

    const QPoint centre = grid.visualRect(grid.currentIndex()).center();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(grid.GetCell(3, 1), "2");

    grid.SetCurrentCell(4, 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_EQ(grid.GetCell(4, 1), "0");
    EXPECT_FALSE(Editing());
}

TEST_F(ParaGridTest, ClipboardCopyAndPaste)
{
    grid.SetCell(2, 1, "7");
    grid.CopyTableToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), grid.TableText());

    QApplication::clipboard()->setText("5\n6\x1a\n");
    grid.PasteBlock(2, 2);
    EXPECT_EQ(grid.GetCell(2, 2), "5");
    EXPECT_EQ(grid.GetCell(2, 3), "6");
    EXPECT_EQ(grid.BuildCommands(2, "Puls## **", false).join('|'), "Puls 1=7|Puls 2=5|Puls 3=6");
}

TEST_F(ParaGridTest, PrintsToPdf)
{
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);

    printer.setOutputFileName(dir.filePath("short.pdf"));
    grid.Print({"Header line"}, 10, printer);
    EXPECT_EQ(PdfPages(dir.filePath("short.pdf")), 1);

    // Enough rows for several pages.
    grid.SetRowCount(300);
    printer.setOutputFileName(dir.filePath("long.pdf"));
    grid.Print({}, 10, printer);
    EXPECT_GT(PdfPages(dir.filePath("long.pdf")), 3);

    // Columns wider than the page still advance block by block.
    grid.SetRowCount(4);
    TParaTabStyle wide = ColumnStyle("Wide", ColText, 500);
    grid.SetColumnStyle(1, "Wide", wide);
    grid.SetColumnStyle(2, "Wide", wide);
    printer.setOutputFileName(dir.filePath("wide.pdf"));
    grid.Print({}, 10, printer);
    EXPECT_EQ(PdfPages(dir.filePath("wide.pdf")), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
