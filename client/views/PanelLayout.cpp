/*
 * Holds the static data for each panel layout and the pure functions over it. It covers window
 * sizes and colours, the mapping from station model to layout, the LCD font pairs, one control
 * table per layout, grid-to-pixel placement, font fitting and LED decoding. Widths come in as
 * arguments or through the measure callback, so each result depends only on its inputs and these
 * tables.
 */
#include "PanelLayout.h"

#include <cmath>

const std::array<PanelLayoutRow, PanelLayoutCount> &PanelLayoutTable()
{
    // Rows are indexed by layout; fields follow PanelLayoutRow's order. In layout 0, for example,
    // the window is 350 x 180, at least 350 x 180 and at most 450 x 280.
    static const std::array<PanelLayoutRow, PanelLayoutCount> table = {{
        {350, 180, 100, 0, 100, 0, 20, FromTColor(0x808080), FromTColor(0x808080), FromTColor(0x808080),
         FromTColor(0x00FF00), "ZOLT"},
        {440, 300, 200, 0, 150, 0, 22, FromTColor(0x808080), FromTColor(0x008000), FromTColor(0x808080),
         FromTColor(0x00FF00), "ZOLT"},
        {440, 300, 200, 0, 150, 0, 22, FromTColor(0xF0CAA6), FromTColor(0xFFFFFF), FromTColor(0x808080),
         FromTColor(0xF0FBFF), "ZOLT"},
        {335, 340, 150, 0, 150, 0, 22, FromTColor(0xC0C0C0), FromTColor(0xC0C0C0), PanelColour::Orange,
         FromTColor(0x00FF00), "ZOLT"},
        {300, 300, 150, 0, 150, 0, 30, FromTColor(0xC0C0C0), FromTColor(0xC0C0C0), FromTColor(0x808080),
         FromTColor(0xC0C0C0), "MS Sans Serif"},
    }};
    return table;
}

int PanelLayoutOf(int modelIndex)
{
    // Every model not listed, including 0, 1 and 6 .. 9, uses layout 0.
    switch (modelIndex) {
    case 2: case 3: case 4: return 1;
    case 5: return 2;
    case 10: return 3;
    case 11: return 4;
    default: return 0;
    }
}

const std::array<PanelFontSize, 6> &PanelFontSizes(int layout)
{
    static const std::array<PanelFontSize, 6> lcd = {{{16, true}, {16, false}, {14, true}, {14, false},
                                                      {10, false}, {10, false}}};
    static const std::array<PanelFontSize, 6> small = {{{12, true}, {12, false}, {10, true}, {10, false},
                                                        {8, true}, {8, false}}};
    // Only layout 4 gets the small pairs. Pairs run from largest to smallest, so FitPanelFont
    // settles on the largest one that fits.
    return layout == 4 ? small : lcd;
}

namespace {
using ControlTable = std::array<PanelControlRow, PanelControlCount>;

void Set(ControlTable &t, int row, double top, double left, int width, int height, int text = 0)
{
    // Placing a row also makes it visible; rows never set keep the hidden default.
    t.at(row) = {true, top, left, width, height, text};
}

// The station combo is hidden in every layout and shown on demand; it still needs a usable place.
void Combo(ControlTable &t, int width, int height)
{
    t.at(PanelRow::ComboBox) = {false, 1, 1, width, height, 0};
}

ControlTable Layout0()
{
    ControlTable t;
    for (int i = 0; i < 4; ++i)
        Set(t, PanelRow::BtnF1 + i, 24, 23 + 4 * i, 3, 5, 420);
    Set(t, PanelRow::BtnMenu, 32, 23, 3, 5, 426);
    Set(t, PanelRow::BtnHoch, 32, 31, 3, 5, 425);
    Set(t, PanelRow::BtnTief, 32, 35, 3, 5, 425);
    const std::array<int, 8> texts = {410, 411, 414, 415, 416, 417, 418, 419};
    for (int i = 0; i < 8; ++i)
        Set(t, PanelRow::LD1 + i, 6, 0.3 + 2.6 * i, 3, 3, texts.at(i));
    Set(t, PanelRow::Lcd, 8, 21.5, 18, 12);
    Set(t, PanelRow::ImageKlemme, 14, 1, 19, 24);
    Combo(t, 20, 6);
    return t;
}

ControlTable Layout12()
{
    ControlTable t;
    // Layouts 1 and 2 share these places and differ only in their colours.
    for (int i = 0; i < 5; ++i)
        Set(t, PanelRow::BtnF1 + i, 6 + 6 * i, 26, 3, 5, 420);
    Set(t, PanelRow::BtnMenu, 6, 31, 3, 5, 426);
    Set(t, PanelRow::BtnESC, 12, 31, 3, 5, 427);
    Set(t, PanelRow::BtnEnter, 18, 31, 3, 5, 428);
    Set(t, PanelRow::BtnHoch, 24, 34, 3, 4, 425);
    Set(t, PanelRow::BtnLink, 28, 30.5, 3, 4, 425);
    Set(t, PanelRow::BtnRecht, 28, 37, 3, 4, 425);
    Set(t, PanelRow::BtnTief, 32, 34, 3, 4, 425);
    // LD7, LD2, LD3, LD4 from the top, each above its label.
    const std::array<int, 4> leds = {6, 1, 2, 3};
    const std::array<int, 4> texts = {412, 410, 411, 413};
    for (int i = 0; i < 4; ++i) {
        // The LEDs are stacked 9 grid rows apart, each with its label 3.5 rows below it; the LED
        // and its label share one text id.
        Set(t, PanelRow::LD1 + leds.at(i), 2 + 9 * i, 2, 2, 3, texts.at(i));
        Set(t, PanelRow::Lab1 + i, 5.5 + 9 * i, 0.5, 6, 3, texts.at(i));
    }
    Set(t, PanelRow::Lcd, 1, 6.5, 19, 38);
    Combo(t, 24, 4);
    return t;
}

ControlTable Layout3()
{
    ControlTable t;
    for (int i = 0; i < 5; ++i)
        Set(t, PanelRow::BtnF1 + i, 30, 9 + 5 * i, 4, 4, 420);
    const std::array<int, 5> second = {426, 427, 428, 430, 429};
    for (int i = 0; i < 5; ++i)
        Set(t, PanelRow::BtnMenu + i, 35, 9 + 5 * i, 4, 4, second.at(i));
    for (int i = 0; i < 4; ++i)
        Set(t, PanelRow::BtnHoch + i, 2 + 5 * i, 35, 4, 4, 425);
    Set(t, PanelRow::Shp1, 0.5, 0.5, 8, 39);
    Set(t, PanelRow::Shp2, 29.5, 8.5, 26, 10);
    for (int i = 0; i < 8; ++i) {
        // Eight LED and label pairs are stacked 3.5 rows apart; LEDs 9 and 10 below them have no
        // text and get no tooltip.
        Set(t, PanelRow::LD1 + i, 1 + 3.5 * i, 1, 2, 2, 440 + i);
        Set(t, PanelRow::Lab1 + i, 1 + 3.5 * i, 3, 5, 3, 440 + i);
    }
    Set(t, PanelRow::LD1 + 8, 30, 1, 2, 2);
    Set(t, PanelRow::LD1 + 9, 34, 1, 2, 2);
    Set(t, PanelRow::Lcd, 1, 9, 25, 28);
    Combo(t, 24, 3);
    return t;
}

ControlTable Layout4()
{
    ControlTable t;
    // This layout sets no button rows, so all fourteen keys stay hidden.
    Set(t, PanelRow::Shp1, 1, 0.5, 11, 38);
    for (int i = 0; i < 6; ++i) {
        Set(t, PanelRow::LD1 + i, 2 + 6 * i, 1, 2, 2, 450 + i);
        Set(t, PanelRow::Lab1 + i, 2 + 6 * i, 3.5, 8, 3, 450 + i);
    }
    Set(t, PanelRow::Lcd, 1, 12, 27, 36);
    Combo(t, 24, 4);
    return t;
}
} // namespace

const std::array<PanelControlRow, PanelControlCount> &PanelControlTable(int layout)
{
    // Built once on first use. Index 1 and index 2 are both Layout12, and an out-of-range layout
    // throws through at().
    static const std::array<ControlTable, PanelLayoutCount> tables = {Layout0(), Layout12(), Layout12(),
                                                                      Layout3(), Layout4()};
    return tables.at(layout);
}

QRect PanelPlace(const PanelControlRow &row, QSize client)
{
    // Example: a 440 x 300 page gives qx 11 and qy 7.5; a row at top 6, left 26, width 3 and
    // height 5 becomes x 286, y 45, width 33 and height 38, since 37.5 rounds to the even 38.
    const double qx = client.width() / 40.0, qy = client.height() / 40.0;
    // std::lrint rounds half to even in the default rounding mode.
    return QRect(int(std::lrint(row.Left * qx)), int(std::lrint(row.Top * qy)), int(std::lrint(row.Width * qx)),
                 int(std::lrint(row.Height * qy)));
}

int FitPanelFont(int layout, int lcdWidth, int windowWidth,
                 const std::function<int(const PanelFontSize &, const QString &probe)> &measure)
{
    // The probe is as many 'N' characters as the layout's LCD holds, so a fitting font shows a
    // full line.
    const QString probe(PanelLayoutTable().at(layout).LcdChars, QLatin1Char('N'));
    const std::array<PanelFontSize, 6> &sizes = PanelFontSizes(layout);
    int measured = windowWidth, chosen = -1;
    // Stops at the first pair whose probe is no wider than the LCD, or after the last pair; the
    // last pair measured is returned even if it is still too wide. Example: with an LCD of 250 and
    // a window of 300, pair 0 measures 270 and pair 1 measures 240, so the result is 1.
    for (int i = 0; i < int(sizes.size()) && lcdWidth < measured; ++i) {
        chosen = i;
        measured = measure(sizes.at(i), probe);
    }
    return chosen;
}

namespace {
// Only '*' lights an LED in its own colour; any other character gives grey.
QRgb Pair(QChar c, QRgb on) { return c == QLatin1Char('*') ? on : PanelColour::Grey; }
} // namespace

bool DecodePanelLeds(int modelIndex, const QString &line, int lineCount, PanelLeds &leds)
{
    using namespace PanelColour;
    // Entries a model does not name keep their earlier values in leds.
    auto at = [&line](int n) { return line.at(n - 1); };   // character n, 1-based
    switch (modelIndex) {
    // Characters 1 .. 8 drive LD1 .. LD8, with 3 .. 6 lit red and the rest lime. For example,
    // "*-*-----" gives LD1 lime, LD3 red and the others grey.
    case 1: case 6: case 7: case 8:
        if (line.size() < 8)
            return false;
        for (int n = 1; n <= 8; ++n)
            leds.Led.at(n - 1) = Pair(at(n), n >= 3 && n <= 6 ? Red : Lime);
        return true;
    case 2: case 3: case 4: case 5: {
        if (line.size() < 4)
            return false;
        // Character 1 drives LD7 (index 6) and characters 2 .. 4 drive LD2 .. LD4; all of them
        // light lime on model 5 and red otherwise.
        const QRgb on = modelIndex == 5 ? Lime : Red;
        leds.Led.at(6) = Pair(at(1), on);
        for (int n = 2; n <= 4; ++n)
            leds.Led.at(n - 1) = Pair(at(n), on);
        return true;
    }
    case 10:
        if (line.size() < 10)
            return false;
        // Ten characters drive LD1 .. LD10; only LD1 lights lime.
        for (int n = 1; n <= 10; ++n)
            leds.Led.at(n - 1) = Pair(at(n), n == 1 ? Lime : Red);
        return true;
    case 11:
        // Characters 7 .. 18 are the indicator cells: the line must hold all of them.
        if (lineCount != 1 || line.size() < 18)
            return false;
        // The first six characters drive LD1 .. LD6, with the first two lime and the rest red.
        for (int n = 1; n <= 6; ++n)
            leds.Led.at(n - 1) = Pair(at(n), n <= 2 ? Lime : Red);
        for (int k = 0; k < PanelCellCount; ++k)
            leds.Cell.at(k) = at(7 + k) == QLatin1Char('*');
        return true;
    default:
        return false;
    }
}
