/*
 * Covers text export and import of the sample ring, the clipboard copy, the text form of curve
 * records, automatic block saving, file names kept in the data folder, and printing to a page
 * image and to PDF. The ChartFileIo fixture installs a FakeClock, the C locale and a temporary
 * data folder in SetUp and undoes all three in TearDown. Every test therefore sees the same number
 * format and writes only into its own directory. Files are read back with FileLines, which decodes
 * ANSI bytes and splits at CR LF, the line end the chart writes.
 */
#include "ChartTestHelpers.h"
#include "Clock.h"
#include "CodePage.h"
#include "PrintCheck.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty list when the file cannot be opened, so a size assertion fails instead of the
// test crashing. "a\r\nb\r\n" splits into "a", "b" and "", and the trailing empty entry is
// dropped.
QStringList FileLines(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = AnsiToUnicode(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ASSERT_TRUE in a void helper only returns from the helper on failure; the test goes on but is
// marked failed.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ChartFileIo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The C locale gives '.' as the decimal sign in the padded value fields the tests compare.
        setProgramClock(&clock);
        QLocale::setDefault(QLocale::c());
        ProgramFolder::setDataFolderForTests(dir.path());
    }
    void TearDown() override
    {
        // Restored in reverse order of SetUp.
        ProgramFolder::setDataFolderForTests(QString());
        QLocale::setDefault(QLocale::system());
        setProgramClock(nullptr);
    }

    // Three curves P/kW, Q/kva, U/V with 1.5, 2.25 and sample number as values.
    void MakePqu(TKurve32 &chart, int samples)
    {
        SetupCurves(chart, 3);
        const char *names[][2] = {{"P", "kW"}, {"Q", "kva"}, {"U", "V"}};
        for (int i = 0; i < 3; ++i) {
            TKurvenRec r = chart.Model().Samples().GetKurvenRec(i);
            r.Name = QString::fromLatin1(names[i][0]);
            r.Unit = QString::fromLatin1(names[i][1]);
            r.Colour = 5;
            chart.Model().Samples().SetKurvenRec(i, r, false);
        }
        chart.Model().View().SetMaxLauf(50);
        AddSamples(chart, samples, [](int s, int c) { return c == 0 ? 1.5f : c == 1 ? 2.25f : float(s); });
    }

    // Turns on automatic saving under fileName for a single curve.
    void MakeAutoSaving(TKurve32 &chart, const QString &fileName)
    {
        SetupCurves(chart, 1);
        chart.Model().View().SetMaxLauf(50);
        chart.Model().Files().SetSaveInFile(true);
        chart.Model().Files().SetFileName(fileName);
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    FakeClock clock;
    // QTemporaryDir removes the directory and its contents when the fixture is destroyed, which is
    // its default.
    QTemporaryDir dir;
};

} // namespace

// Only the 50 visible samples are written: a title line, a header line and 50 sample lines make
// 52. With 60 samples, the first one written is sample 10.
TEST_F(ChartFileIo, SavedFileHasTitleHeaderAndPaddedValuesAndLoadsBack)
{
    TKurve32 chart;
    MakePqu(chart, 60);
    chart.Model().SetTitle(QStringLiteral("Schreiber Ü"));
    chart.Model().Files().SaveToFile(Path("pqu.txt"));
    const QStringList lines = FileLines(Path("pqu.txt"));
    ASSERT_EQ(lines.size(), 52);
    EXPECT_EQ(lines.at(0), QStringLiteral("Schreiber Ü"));   // Windows-1252 bytes, read back
    EXPECT_EQ(lines.at(1), QStringLiteral("Time\tP/kW\tQ/kva\tU/V"));
    // Values are right-aligned in eight characters with two decimals, as in "    1.50".
    EXPECT_EQ(lines.at(2), ChartTimeText(TestTime(10)) + QStringLiteral("\t    1.50\t    2.25\t   10.00"));

    TKurve32 back;
    back.Model().View().SetMaxLauf(50);
    // An empty message means success. Names and units come from the header, but colours come from
    // the column position (0, 1, 2) and not the saved chart's 5, and every range is 0..100.
    EXPECT_EQ(back.Model().Files().LoadFromFile(Path("pqu.txt")), QString());
    ASSERT_EQ(back.Model().Samples().MaxKurven(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Model().Samples().GetKurvenRec(i).Colour, i);
        EXPECT_EQ(back.Model().Samples().GetKurvenRec(i).Low, 0);
        EXPECT_EQ(back.Model().Samples().GetKurvenRec(i).High, 100);
        EXPECT_EQ(back.Model().Samples().OriginalRange(i).High, 100);
    }
    EXPECT_EQ(back.Model().Samples().GetKurvenRec(1).Name, QStringLiteral("Q"));
    EXPECT_EQ(back.Model().Samples().GetKurvenRec(1).Unit, QStringLiteral("kva"));
    EXPECT_EQ(back.Model().View().MaxVisible(), 50);
    // The 50 loaded samples fill slots 0..49.
    EXPECT_EQ(back.Model().Samples().WPtr(), 49);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(back.Model().Files().SampleLine(i), chart.Model().Files().SampleLine(i)) << i;
}

// With 10 samples in a 50-sample view, the file still has 50 sample lines. The 40 empty slots come
// first, written with time 0 and zero values, and loading skips them, so slots 0..9 take the real
// samples.
TEST_F(ChartFileIo, PartialViewSkipsEmptySlotsOnLoad)
{
    TKurve32 chart;
    MakePqu(chart, 10);
    chart.Model().Files().SaveToFile(Path("part.txt"));
    const QStringList lines = FileLines(Path("part.txt"));
    ASSERT_EQ(lines.size(), 52);
    EXPECT_EQ(lines.at(2), QStringLiteral("0\t    0.00\t    0.00\t    0.00"));
    TKurve32 back;
    back.Model().View().SetMaxLauf(50);
    EXPECT_EQ(back.Model().Files().LoadFromFile(Path("part.txt")), QString());
    EXPECT_EQ(back.Model().Samples().WPtr(), 9);
    EXPECT_FLOAT_EQ(back.Model().Samples().SampleValue(9, 2), 9);
    EXPECT_EQ(back.Model().Samples().SampleTime(0), TestTime(0));
}

// Relay columns appear only once RelFrei is set, one for each set bit of the relay mask (r0 and r2
// for 0b101), and a hidden curve loses its column.
TEST_F(ChartFileIo, RelayColumnsOnlyWithRelaysEnabled)
{
    TKurve32 chart;
    SetupCurves(chart, 1);
    chart.Model().View().SetMaxLauf(3);
    chart.Model().Samples().SetRelay(0b101);
    const float v[] = {1};
    chart.Model().AddValues(v, TestTime(0), 0b100, false);
    EXPECT_EQ(chart.Model().Files().HeaderLine(), QStringLiteral("Time\tKana/Einh"));
    chart.Model().Samples().SetRelFrei(true);
    EXPECT_EQ(chart.Model().Files().HeaderLine(), QStringLiteral("Time\tKana/Einh\tr0\tr2"));
    EXPECT_EQ(chart.Model().Files().SampleLine(2), ChartTimeText(TestTime(0)) + QStringLiteral("\t    1.00\t0\t1"));
    TKurvenRec hidden = chart.Model().Samples().GetKurvenRec(0);
    hidden.Shown = false;
    chart.Model().Samples().SetKurvenRec(0, hidden, false);
    EXPECT_EQ(chart.Model().Files().HeaderLine(), QStringLiteral("Time\tr0\tr2"));
}

// Each case loads into a chart with 7 samples and must leave the header, the newest line, write
// position 6 and curve count 3 unchanged. A file with only title, header and one sample is ignored
// without a message. 71 curves, a bad time, an empty line or a time of 0 are rejected with a
// message.
TEST_F(ChartFileIo, MalformedFilesChangeNothing)
{
    const QString header71 = QStringLiteral("Time") + QStringLiteral("\tA/b").repeated(71);
    const QString header70 = QStringLiteral("Time") + QStringLiteral("\tA/b").repeated(70);
    const QString good = ChartTimeText(TestTime(5)) + QStringLiteral("\t1.00");
    struct Case
    {
        const char *what;
        QString text;
        bool message;
    };
    const Case cases[] = {
        {"three lines are ignored", "T\r\nTime\tA/b\r\n" + good + "\r\n", false},
        {"71 curves", "T\r\n" + header71 + "\r\n" + good + "\r\n" + good + "\r\n", true},
        {"a bad time after a good one", "T\r\nTime\tA/b\r\n" + good + "\r\nxx\t1\r\n", true},
        {"an empty line", "T\r\nTime\tA/b\r\n" + good + "\r\n\r\n" + good + "\r\n", true},
        {"30.12.1899 is no sample", "T\r\nTime\tA/b\r\n" + good + "\r\n" + ChartTimeText(0) + "\t1\r\n", true},
    };
    for (const Case &c : cases) {
        TKurve32 chart;
        MakePqu(chart, 7);
        // A snapshot taken so it can be compared after the failed load.
        const QString before = chart.Model().Files().HeaderLine() + chart.Model().Files().SampleLine(49);
        WriteFile(Path("bad.txt"), UnicodeToAnsi(c.text));
        EXPECT_EQ(!chart.Model().Files().LoadFromFile(Path("bad.txt")).isEmpty(), c.message) << c.what;
        EXPECT_EQ(chart.Model().Files().HeaderLine() + chart.Model().Files().SampleLine(49), before) << c.what;
        EXPECT_EQ(chart.Model().Samples().WPtr(), 6) << c.what;
        EXPECT_EQ(chart.Model().Samples().MaxKurven(), 3) << c.what;
    }
    TKurve32 chart;
    // A missing file throws instead of returning a message.
    EXPECT_THROW(chart.Model().Files().LoadFromFile(Path("missing.txt")), std::runtime_error);
    // 70 curves load; a header without TAB gives one curve without a name; bad numbers give 0.
    WriteFile(Path("ok.txt"), UnicodeToAnsi("T\r\n" + header70 + "\r\n" + good + "\r\n" + good + "\r\n"));
    EXPECT_EQ(chart.Model().Files().LoadFromFile(Path("ok.txt")), QString());
    EXPECT_EQ(chart.Model().Samples().MaxKurven(), 70);
    // The header "Time" alone gives one nameless curve. The last line ends with LF only and its
    // "abc" is read as 0, and the two sample lines fill slots 0 and 1.
    WriteFile(Path("one.txt"), UnicodeToAnsi("T\r\nTime\r\n" + good + "\r\n" + ChartTimeText(TestTime(6)) + "\tabc\n"));
    EXPECT_EQ(chart.Model().Files().LoadFromFile(Path("one.txt")), QString());
    EXPECT_EQ(chart.Model().Samples().MaxKurven(), 1);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Name, QString());
    EXPECT_EQ(chart.Model().Samples().WPtr(), 1);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(0, 0), 1);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(1, 0), 0);
}

// The copy holds the header and 50 sample lines but no title. The split yields 52 parts because
// the last CR LF leaves an empty string.
TEST_F(ChartFileIo, ClipboardHoldsHeaderAndSamplesWithoutTitle)
{
    TKurve32 chart;
    MakePqu(chart, 50);
    chart.CopyToClipboard();
    const QString text = QApplication::clipboard()->text();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 52);   // 51 lines, each ended by CR LF
    EXPECT_EQ(lines.at(0), chart.Model().Files().HeaderLine());
    EXPECT_EQ(lines.at(50), chart.Model().Files().SampleLine(49));
    EXPECT_EQ(lines.at(51), QString());
}

// Fields are separated by ';', with two decimals for Low, High and Reference, and a ';' inside the
// name becomes ','.
TEST_F(ChartFileIo, CurveRecordText)
{
    TKurve32 chart;
    SetupCurves(chart, 1);
    TKurvenRec r = chart.Model().Samples().GetKurvenRec(0);
    r.Name = QStringLiteral("P;1");
    r.Unit = QStringLiteral("kW");
    r.Low = -1.5f;
    r.High = 250;
    r.Reference = 10;
    r.Colour = 4;
    r.Style = 16;
    chart.Model().Samples().SetKurvenRec(0, r, false);
    // A ';' inside the name would split the record.
    EXPECT_EQ(KurvenRecToText(chart.Model().Samples().GetKurvenRec(0)), QStringLiteral("P,1;kW;1;-1.50;250.00;10.00;4;16"));
}

// A block is written when the 1000th sample arrives. It is named with the counter as extension in
// place of .TXT, and OnSchreiben carries its path. The first block starts at slot 2999, still
// empty with time 0, and ends at slot 998; the second holds slots 999..1998.
TEST_F(ChartFileIo, AutoSaveWritesEveryThousandSamples)
{
    TKurve32 chart;
    MakeAutoSaving(chart, Path("REC.TXT"));
    QSignalSpy written(&chart.Model(), &ChartModel::OnSchreiben);
    AddSamples(chart, 999, [](int s, int) { return float(s); });
    EXPECT_EQ(written.count(), 0);
    AddSamples(chart, 1, [](int, int) { return 999.0f; });
    ASSERT_EQ(written.count(), 1);
    // Counter 0 gives the extension .000.
    EXPECT_EQ(written.at(0).at(0).toString(), Path("REC.000"));
    QStringList lines = FileLines(Path("REC.000"));
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.at(0), ChartTimeText(0) + QStringLiteral("\t    0.00"));    // empty slot 2999
    EXPECT_EQ(lines.at(1), ChartTimeText(TestTime(0)) + QStringLiteral("\t    0.00"));
    EXPECT_EQ(lines.at(999), ChartTimeText(TestTime(998)) + QStringLiteral("\t  998.00"));
    AddSamples(chart, 1000, [](int s, int) { return float(1000 + s); });
    ASSERT_EQ(written.count(), 2);
    lines = FileLines(Path("REC.001"));
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("\t  999.00")));     // slots 999..1998
    EXPECT_TRUE(lines.at(999).endsWith(QStringLiteral("\t 1998.00")));
    EXPECT_EQ(chart.Model().Files().AutoSaveCounter(), 2);
}

// When writing the block fails, AddValues throws, yet the sample is already in slot 999. The
// counter has also moved on to 1, so the next block gets a new name, and no OnSchreiben is sent.
TEST_F(ChartFileIo, FailedAutoSaveStoresTheSampleAndAdvancesTheCounter)
{
    TKurve32 chart;
    MakeAutoSaving(chart, Path("missing/REC.TXT"));
    QSignalSpy written(&chart.Model(), &ChartModel::OnSchreiben);
    AddSamples(chart, 999, [](int, int) { return 1.0f; });
    const float v[] = {7};
    EXPECT_THROW(chart.Model().AddValues(v, TestTime(999), 0, true), std::runtime_error);
    EXPECT_EQ(chart.Model().Samples().WPtr(), 999);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(999, 0), 7);
    EXPECT_EQ(chart.Model().Files().AutoSaveCounter(), 1);
    EXPECT_EQ(written.count(), 0);
}

// A caption becomes a file name in the data folder: path parts, separators and characters not
// allowed in names are dropped, and ".." or an empty caption falls back to MESSWERTE. A relative
// file name keeps only its name inside the data folder. An absolute one is normalised and keeps
// its own folder, with the counter extension.
TEST_F(ChartFileIo, AutoSaveNamesStayInTheirFolder)
{
    struct Case
    {
        const char *caption;
        const char *base;
    };
    const Case cases[] = {
        {"Schreiber 1", "Schreiber 1"},
        {"../../etc/passwd", "etcpasswd"},
        {"A:\\B*?<>|\"x", "ABx"},
        {"..", "MESSWERTE"},
        {"", "MESSWERTE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChartFileInProgramFolder(QString::fromLatin1(c.caption), ".TMP"),
                  ProgramFolder::dataFolder() + QString::fromLatin1(c.base) + ".TMP")
            << c.caption;
    TKurve32 chart;
    chart.Model().Files().SetFileName(QStringLiteral("../up/REC.TXT"));     // relative: inside the program folder
    EXPECT_EQ(chart.Model().Files().AutoSaveFileName(), ProgramFolder::dataFolder() + "REC.000");
    chart.Model().Files().SetFileName(QString());
    EXPECT_EQ(chart.Model().Files().AutoSaveFileName(), ProgramFolder::dataFolder() + "MESSWERTE.000");
    chart.Model().Files().SetFileName(Path("x/../REC.d/REC.TXT"));
    EXPECT_EQ(chart.Model().Files().AutoSaveFileName(), Path("REC.d/REC.000"));
}

// PrintLayoutFor derives a margin, chart size, unit length and line factor from the page size in
// device pixels. At 3300 x 2550 the margin is a tenth of the width, 330, and the chart width is
// 3300 - 2 * 330 = 2640.
TEST(ChartPrint, LayoutOfThePage)
{
    const ChartPrintLayout a4 = PrintLayoutFor(3300, 2550, true);
    EXPECT_EQ(a4.Margin, 330);
    EXPECT_EQ(a4.ChartWidth, 2640);
    EXPECT_EQ(a4.Unit, 367);
    EXPECT_EQ(a4.ChartHeight, 1040);
    EXPECT_EQ(a4.Factor, 2);
    const ChartPrintLayout low = PrintLayoutFor(595, 842, false);   // 72 dpi portrait
    // 421 is half of 842; the factor stays 1 on small pages, down to 10 x 10.
    EXPECT_EQ(low.ChartHeight, 421 - 118);
    EXPECT_EQ(low.Factor, 1);
    EXPECT_EQ(PrintLayoutFor(10, 10, false).Factor, 1);
}

// Prints into an image page and checks that the title above the chart area is still black after
// the chart background is filled, that the first legend row holds red, and that the frame is drawn
// at the margin.
TEST_F(ChartFileIo, PrintedPageKeepsTitleLegendAndChart)
{
    TKurve32 chart;
    chart.resize(600, 400);
    MakePqu(chart, 50);
    chart.Model().SetTitle(QStringLiteral("TITEL"));
    TKurvenRec r = chart.Model().Samples().GetKurvenRec(0);
    r.Colour = 0;                    // red
    chart.Model().Samples().SetKurvenRec(0, r, false);
    QImage page(1100, 850, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter canvas(&page);
        // The block ends the painter before the page is read.
        ChartPainter(chart.Model()).PrintPage(canvas, page.width(), page.height(), true, 10);
    }
    const ChartPrintLayout l = PrintLayoutFor(1100, 850, true);
    // The title line above the chart frame survives the chart's background fill.
    EXPECT_GT(CountColour(page, qRgb(0, 0, 0), QRect(l.Margin, 0, 300, l.Margin - 2)), 20);
    // The first legend row holds a red line sample at half a unit right of the margin.
    const QRect legend(l.Margin, l.Margin + l.ChartHeight + 2, l.Unit * 2, 60);
    EXPECT_GT(CountColour(page, qRgb(255, 0, 0), legend), l.Unit / 2);
    // The chart frame is drawn black at the margin.
    EXPECT_EQ(page.pixel(l.Margin - 1, l.Margin + l.ChartHeight / 2) & 0xFFFFFF, 0u);
    // Printing changes the view's DrawStep for the page, and the screen value 1 must be back
    // afterwards.
    EXPECT_EQ(chart.Model().View().DrawStep(), 1);   // the screen's values are back
}

// A live chart of three samples shows slots not filled yet: the title spans the samples, an empty
// slot's time is no date.
TEST_F(ChartFileIo, ThePrintTitleSpansTheSamplesNotTheEmptySlots)
{
    TKurve32 chart;
    SetupCurves(chart, 1);
    chart.Model().SetTitle(QStringLiteral("SCHREIBER"));
    chart.Model().View().SetMaxLauf(50);
    const std::vector<float> value{1.0f};
    // Three samples in a 50-sample view leave 47 empty slots with time 0. That time would print as
    // an 1899 date if it were counted in the title's span.
    for (int s = 0; s < 3; ++s)
        chart.Model().AddValues(value, TestTime(s), 0, true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("live.pdf"));
    chart.Print(10, printer);
    const QStringList pages = PdfPageTexts(PdfWords(Path("live.pdf")));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_FALSE(pages.first().contains("1899")) << pages.first().toStdString();
    EXPECT_TRUE(pages.first().contains("SCHREIBER " + ChartTimeText(TestTime(0)) + "-" + ChartTimeText(TestTime(2)) + " ("))
        << pages.first().toStdString();
}

// The output must be a PDF of some size, must carry the title in its document information, and
// must leave no override cursor behind.
TEST_F(ChartFileIo, PrintsToPdf)
{
    TKurve32 chart;
    MakePqu(chart, 50);
    chart.Model().SetTitle(QStringLiteral("PDFTITEL"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("chart.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    chart.Print(10, printer);
    QFile pdf(Path("chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);
    // The document title is the chart's title (UTF-16 in the document information).
    QByteArray title;
    // A QByteArray built from a C string excludes the terminating zero, so the loop sees eight
    // letters. Putting a zero byte before each letter gives big-endian UTF-16; the plain form is
    // accepted too.
    for (char c : QByteArray("PDFTITEL"))
        title += QByteArray(1, '\0') + c;
    EXPECT_TRUE(bytes.contains(title) || bytes.contains("PDFTITEL"));
    // No override cursor may remain once Print returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
