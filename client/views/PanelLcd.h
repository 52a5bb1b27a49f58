#pragma once
// The panel's LCD drawn into an image: the display lines with the station's cursor mark, and for
// model 11 the table of twelve indicator cells. The LED line itself is not drawn here.

#include "PanelLayout.h"

#include <QFont>
#include <QImage>
#include <QStringList>

class QPainter;

struct PanelLcdInput
{
    QSize Size;
    QFont Font;
    QRgb Face = PanelColour::Lime;
    int ModelIndex = 0;
    QStringList Lines;                 // the reply; its last line carries the LEDs
    std::array<QString, 6> LedTexts;   // texts of the "RGLEDFU" reply
    PanelLeds Leds;                    // the cells of model 11
    std::array<QString, PanelCellCount> CellTexts;   // first lines of cells 0, 1, 6 .. 9
    std::array<QString, PanelCellCount> CellTexts2;  // second lines of cells 6 .. 9
};

QImage DrawPanelLcd(const PanelLcdInput &in);
// The text with its top at y - 5; the first '&' marks the cursor, a 10-pixel line under the
// character it stands before, and every '&' is taken out.
void DrawLcdLine(QPainter &p, int x, int y, const QString &text);

// The picture of the station's terminal strip: PanelTerminalCount numbered screw terminals,
// PanelTerminalPitch pixels apart, each with its wire entry above the screw head.
constexpr int PanelTerminalCount = 12, PanelTerminalPitch = 20, PanelTerminalScrewY = 36;
QImage DrawPanelTerminals();

// The LCD font of a layout: "ZOLT" from ZOLT.FON in folder when that file holds a font, else a
// fixed-pitch font of the same size; other names a sans-serif font.
QFont PanelLcdFont(const QString &name, const PanelFontSize &size, const QString &folder);
