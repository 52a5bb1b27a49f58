#include "ChartTestHelpers.h"
#include "ClientTexts.h"
#include "GrafikInfo.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TKurvenRec Record(const char *name, int colour, bool shown = true)
{
    TKurvenRec r;
    r.Name = QString::fromLatin1(name);
    r.Colour = colour;
    r.Style = 3;
    r.Shown = shown;
    return r;
}

QImage LegendImage(TGraphicInfo &info)
{
    return info.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Rows of the image that hold a pixel of the colour.
std::vector<int> RowsWith(const QImage &image, QRgb colour, int fromX = 0)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (CountColour(image, colour, QRect(fromX, y, image.width() - fromX, 1)) > 0)
            rows.push_back(y);
    return rows;
}

} // namespace

TEST(ChartLegend, RecordCountAndIndexes)
{
    TGraphicInfo info;
    EXPECT_EQ(info.MaxKurven(), 3);
    EXPECT_EQ(info.size(), QSize(400, 300));
    for (int i = 0; i < 3; ++i)
        info.SetKurve(i, Record("X", 4), false);
    info.SetMaxKurven(5);                       // resets 2..4, the previous last one too
    EXPECT_EQ(info.Kurve(1).Name, QStringLiteral("X"));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(info.Kurve(i).Name, QStringLiteral("Kana")) << i;
    info.SetKurve(4, Record("Y", 15), false);
    EXPECT_EQ(info.Kurve(4).Colour, 1);
    info.SetMaxKurven(2);                       // keeps 0 and 1
    EXPECT_EQ(info.MaxKurven(), 2);
    EXPECT_EQ(info.Kurve(1).Name, QStringLiteral("X"));
    info.SetKurve(2, Record("Z", 0), true);     // outside: ignored
    info.SetKurve(-1, Record("Z", 0), true);
    info.SetMaxKurven(0);
    info.SetMaxKurven(71);
    EXPECT_EQ(info.MaxKurven(), 2);
    TKurvenRec odd = Record("W", -1);
    odd.Style = -1;
    info.SetKurve(0, odd, false);
    EXPECT_EQ(info.Kurve(0).Colour, 13);
    EXPECT_EQ(info.Kurve(0).Style, 16);
}

TEST(ChartLegend, LineOfACurveWithoutValues)
{
    QLocale::setDefault(QLocale::c());
    const QString line = LegendLine(Record("Leistung", 0), dfDMHN);
    // Never-seen extremes do not fit "%8.2f" and show as a dash; their time is 0.
    EXPECT_EQ(line, QStringLiteral("Leistung       Einh      0.00    10.00 30.12 00:00       \u2013 30.12 00:00       \u2013"));
    EXPECT_EQ(LegendHeader(dfDMHN),
              QStringLiteral("Name           Einh       0 %    100 %                 Min                 Max"));
    // The header's words are the language's.
    const std::pair<TLanguage, QString> heads[] = {{laEng, "Name           Unit "}, {laIta, "Name           Unità"},
                                                   {laPor, "Name           Unid."}};
    for (const auto &[language, head] : heads) {
        ApplyTextBases(language);
        EXPECT_TRUE(LegendHeader(dfDMHN).startsWith(head)) << LegendHeader(dfDMHN).toStdString();
    }
    ApplyTextBases(laGer);
    TKurvenRec seen = Record("P", 0);
    seen.MinSeen = -12.345f;
    seen.MaxSeen = 123.5f;
    seen.MaxTime = EncodeDateTime(QDate(2026, 5, 7), QTime(8, 9));
    EXPECT_EQ(LegendLine(seen, dfDMHN).right(28), QStringLiteral("  -12.35 07.05 08:09  123.50"));
    EXPECT_EQ(LegendNumber(1e8f), QStringLiteral("       \u2013"));
    QLocale::setDefault(QLocale::system());
}

TEST(ChartLegend, HeaderOnlyWithoutShownCurves)
{
    TGraphicInfo info;
    info.SetLnColor(Qt::white);
    for (int i = 0; i < 3; ++i)
        info.SetKurve(i, Record("A", 0, false), false);
    const QImage image = LegendImage(info);
    const std::vector<int> rows = RowsWith(image, qRgb(255, 255, 255));
    ASSERT_FALSE(rows.empty());
    const int y0 = 300 / 4;                     // L = 300 / 2, y0 = round(L / 2)
    EXPECT_GE(rows.front(), y0);
    EXPECT_LE(rows.back(), y0 + QFontMetrics(info.font()).height());
    EXPECT_EQ(CountColour(image, qRgb(255, 255, 255), QRect(0, 0, 400 / 6, 300)), 0);   // text from x0
}

TEST(ChartLegend, ShowsNamesAndColoursOfTheShownCurves)
{
    TFormGrafikInfo form;
    EXPECT_EQ(form.windowTitle(), CaptionText(KurveTextId::InfoCaption));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.SetTitle(QStringLiteral("Schreiber"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Schreiber"));
    form.resize(400, 200);
    form.SetLnColor(Qt::white);
    form.SetBGColor(Qt::black);
    form.SetMaxKurven(3);
    form.SetKurve(0, Record("Rot", 0), false);
    form.SetKurve(1, Record("Aus", 7, false), false);
    form.SetKurve(2, Record("Gelb", 2), true);
    form.show();
    const QImage image = LegendImage(*form.GraphicInfo1);
    const int w = form.GraphicInfo1->width();
    const int h = form.GraphicInfo1->height();
    // Two shown rows: L = h / 4, rows at L + y0 and 2L + y0.
    const double l = h / 4.0;
    const int y0 = int(std::nearbyint(l / 2));
    const int x0 = w / 6;
    const std::vector<int> red = RowsWith(image, CurvePalette.at(0), x0);
    const std::vector<int> yellow = RowsWith(image, CurvePalette.at(2), x0);
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(yellow.empty());
    EXPECT_GE(red.front(), int(l + y0));
    EXPECT_LT(red.back(), int(2 * l + y0));
    EXPECT_GE(yellow.front(), int(2 * l + y0));
    EXPECT_EQ(CountColour(image, CurvePalette.at(7)), 0);      // the hidden curve
    // The line samples left of the text, in the curve's colour.
    EXPECT_GT(CountColour(image, CurvePalette.at(0), QRect(0, 0, x0, h)), 5);

    // The names are written in the curve's colour: the text of the red row matches a
    // reference drawing of the same line in the same font.
    QImage reference(image.size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
        QPainter p(&reference);
        p.setFont(form.GraphicInfo1->font());
        p.setPen(QColor(CurvePalette.at(0)));
        p.drawText(x0, int(l + y0) + p.fontMetrics().ascent(),
                   LegendLine(form.GraphicInfo1->Kurve(0), dfDMHN));
    }
    const QRect textRow(x0, int(l + y0), w - x0, int(l));
    EXPECT_EQ(CountColour(image, CurvePalette.at(0), textRow), CountColour(reference, CurvePalette.at(0), textRow));
}

TEST(ChartLegend, TextStaysReadableOnItsBackground)
{
    const QColor black(Qt::black), white(Qt::white);
    EXPECT_EQ(LegendTextColour(QColor(0x0000FF), white, black), white);   // blue on black
    EXPECT_EQ(LegendTextColour(QColor(0x000080), white, black), white);   // navy
    EXPECT_EQ(LegendTextColour(QColor(0x00FF00), white, black), QColor(0x00FF00));
    EXPECT_EQ(LegendTextColour(QColor(0xFFFF00), black, white), black);   // yellow on white
    EXPECT_EQ(LegendTextColour(QColor(0x0000FF), black, white), QColor(0x0000FF));

    TGraphicInfo info;
    info.SetMaxKurven(1);
    info.SetBGColor(Qt::black);
    info.SetLnColor(Qt::white);
    info.SetKurve(0, Record("BLAU", 3), false);
    const QImage image = LegendImage(info);
    const int x0 = info.width() / 6;
    // The row's text is written in the line colour; only the line sample left of it is blue.
    EXPECT_EQ(CountColour(image, 0x0000FF, QRect(x0, 0, info.width() - x0, info.height())), 0);
    EXPECT_GT(CountColour(image, 0x0000FF, QRect(0, 0, x0, info.height())), 0);
}

TEST(ChartLegend, SizedToItsRowsAndPlacedBesideItsView)
{
    TGraphicInfo info;
    info.SetMaxKurven(5);
    const QSize five = info.sizeHint();
    const QFontMetrics metrics(info.font());
    EXPECT_GE(five.width() * 5 / 6, metrics.horizontalAdvance(LegendHeader(info.DaTiFoKurs())));
    EXPECT_GE(five.height(), 7 * metrics.height());
    info.SetMaxKurven(1);
    EXPECT_LT(info.sizeHint().height(), five.height());

    const QRect screen(0, 0, 1600, 900);
    struct Case
    {
        QRect view;
        QPoint place;
    };
    const QSize legend(500, 200);
    const Case cases[] = {
        {QRect(0, 100, 600, 400), QPoint(600, 100)},      // right of the view
        {QRect(1000, 100, 500, 400), QPoint(500, 100)},   // no room right: left of it
        {QRect(200, 100, 1300, 400), QPoint(200, 500)},   // no room either side: below
        {QRect(200, 100, 1300, 750), QPoint(200, 700)},   // kept on the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(LegendPlace(c.view, legend, screen), c.place) << c.view.x() << "," << c.view.width();
}

// The view is a window of the desktop: the legend stands right of that window, not of the
// desktop, and is as wide as its widest row.
TEST(ChartLegend, StandsBesideItsWindowOnTheDesktopAndHoldsItsWidestRow)
{
    QMdiArea area;
    area.resize(700, 500);
    QMdiSubWindow *view = area.addSubWindow(new QWidget);
    view->setGeometry(0, 0, 150, 150);
    area.show();
    TFormGrafikInfo legend;
    legend.SetMaxKurven(1);
    TKurvenRec wide = Record("KESSEL", 2);
    wide.MinSeen = -123456789.0;   // wider than the header's column
    wide.MaxSeen = 987654321.0;
    legend.SetKurve(0, wide, true);
    legend.ShowBeside(view);
    EXPECT_EQ(legend.x(), view->mapToGlobal(QPoint(0, 0)).x() + view->width());
    const QFontMetrics metrics(legend.GraphicInfo1->font());
    EXPECT_GE(legend.GraphicInfo1->width() * 5 / 6,
              metrics.horizontalAdvance(LegendLine(wide, legend.GraphicInfo1->DaTiFoKurs())));
}
