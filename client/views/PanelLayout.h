#pragma once
// The front panels the panel window imitates: per layout the window's size and colours, the LCD
// font and the place of every control on a 40 x 40 grid of the page, the font fitting and the
// LED states read from the LED line of a display reply.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

constexpr int PanelLayoutCount = 5;
constexpr int PanelControlCount = 37;
constexpr int PanelLedCount = 10;
constexpr int PanelCellCount = 12;

// Rows of the control table.
namespace PanelRow {
constexpr int BtnF1 = 0, BtnMenu = 5, BtnESC = 6, BtnEnter = 7, BtnAuto = 8, BtnHand = 9, BtnHoch = 10,
              BtnTief = 11, BtnLink = 12, BtnRecht = 13, Shp1 = 14, Shp2 = 15, LD1 = 16, Lab1 = 26,
              Lcd = 34, ImageKlemme = 35, ComboBox = 36;
}

// A colour as the station tables give it, $BBGGRR.
constexpr QRgb FromTColor(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace PanelColour {
constexpr QRgb Grey = FromTColor(0x808080), Lime = FromTColor(0x00FF00), Red = FromTColor(0x0000FF),
               Silver = FromTColor(0xC0C0C0), Orange = FromTColor(0x0080FF);
}

struct PanelLayoutRow
{
    int Width, Height, WidthGrow, WidthShrink, HeightGrow, HeightShrink, LcdChars;
    QRgb Panel, Shp1, Shp2, Lcd;
    const char *FontName;
    QSize MinSize() const { return {Width - WidthShrink, Height - HeightShrink}; }
    QSize MaxSize() const { return {Width + WidthGrow, Height + HeightGrow}; }
};
const std::array<PanelLayoutRow, PanelLayoutCount> &PanelLayoutTable();
int PanelLayoutOf(int modelIndex);

struct PanelFontSize
{
    int Points;
    bool Bold;
};
const std::array<PanelFontSize, 6> &PanelFontSizes(int layout);

struct PanelControlRow
{
    bool Visible = false;
    double Top = 1, Left = 1;
    int Width = 1, Height = 1;
    int TextId = 0;
};
const std::array<PanelControlRow, PanelControlCount> &PanelControlTable(int layout);

// A row's geometry on a page of that client size (half-even rounding).
QRect PanelPlace(const PanelControlRow &row, QSize client);

// The pair of PanelFontSizes to use: pairs are tried in order while the LCD is narrower than the
// measured probe ("N" times the layout's LCD characters), starting from the window's width.
// -1 when the LCD is as wide as the window (the font stays).
int FitPanelFont(int layout, int lcdWidth, int windowWidth,
                 const std::function<int(const PanelFontSize &, const QString &probe)> &measure);

// The LEDs LD1 .. LD10 and the twelve indicator cells of model 11.
struct PanelLeds
{
    std::array<QRgb, PanelLedCount> Led;
    std::array<bool, PanelCellCount> Cell{};
    PanelLeds() { Led.fill(PanelColour::Grey); }
};
// The LED line of a display reply of lineCount lines sets the LEDs of the model; false (LEDs as
// they were) when the line is too short or the model has none.
bool DecodePanelLeds(int modelIndex, const QString &line, int lineCount, PanelLeds &leds);
