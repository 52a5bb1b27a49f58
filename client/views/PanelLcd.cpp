/*
 * Renders the panel's LCD and terminal strip as images and builds the LCD font. DrawPanelLcd
 * paints the framed face, then either the reply's text lines (through DrawLcdLine, which also
 * marks the cursor) or model 11's twelve indicator cells. DrawPanelTerminals draws the numbered
 * terminal row. PanelLcdFont loads the font file from the data folder, once for each path.
 */
#include "PanelLcd.h"

#include "ProgramFolder.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <map>

namespace {
int Round(double v) { return int(std::lrint(v)); }

void DrawCells(QPainter &p, const PanelLcdInput &in)
{
    // The cells form two columns of six rows. Example: a 210 x 130 LCD gives u 20 and w 100, so
    // cell 7 (column 1, row 1) has its text at (110, 30) and its LED from (190, 30) to (200, 40).
    const double u = in.Size.height() / 6.5, w = in.Size.width() / 2.1;
    const int textHeight = QFontMetrics(p.font()).height();
    for (int k = 0; k < PanelCellCount; ++k) {
        const int column = k / 6, row = k % 6;
        const QPoint at(Round(column * w + w / 10), Round(row * u + u / 2));
        QString text;
        // Cells 2 .. 5 show LED texts 1 .. 4 and cells 10 .. 11 show LED texts 5 .. 6; every other
        // cell shows its caption text.
        if ((k >= 2 && k <= 5) || k >= 10)
            text = in.LedTexts.at(k >= 10 ? k - 6 : k - 2);
        else
            text = in.CellTexts.at(k);
        p.setBrush(QColor(PanelColour::Silver));
        p.setPen(Qt::black);
        p.drawText(QRect(at, QSize(Round(w), textHeight)), Qt::AlignLeft | Qt::AlignTop, text);
        if (k >= 6 && k <= 9)
            p.drawText(QRect(at + QPoint(0, textHeight), QSize(Round(w), textHeight)), Qt::AlignLeft | Qt::AlignTop,
                       in.CellTexts2.at(k));
        const QPoint a(Round((column + 1) * w - w / 10), Round(row * u + u / 2));
        const QPoint b(Round((column + 1) * w), Round(row * u + u / 2 + w / 10));
        p.setBrush(QColor(in.Leds.Cell.at(k) ? PanelColour::Red : PanelColour::Grey));
        p.drawEllipse(QRect(a, b - QPoint(1, 1)));
    }
    p.setBrush(QColor(PanelColour::Silver));
}
} // namespace

void DrawLcdLine(QPainter &p, int x, int y, const QString &text)
{
    const QFontMetrics metrics(p.font());
    const int top = y - 5;
    const qsizetype cursor = text.indexOf(QLatin1Char('&'));
    QString shown = text;
    if (cursor >= 0) {
        // The 9-pixel underline sits at the cursor's share of the full width, with the '&' still
        // counted. For example, "AB&C" at 40 px puts it 40 * 3 / 4 = 30 px right of x. Every '&'
        // is removed from the drawn text, but only the first one is marked.
        const int at = x + Round(double(metrics.horizontalAdvance(text)) * double(cursor + 1) / double(text.size()));
        const int under = top + metrics.height();
        p.drawLine(at, under, at + 9, under);
        shown.remove(QLatin1Char('&'));
    }
    p.drawText(QRect(x, top, metrics.horizontalAdvance(shown) + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
               shown);
}

QImage DrawPanelLcd(const PanelLcdInput &in)
{
    // A zero-size widget still gets a 1 x 1 image instead of a null one.
    QImage image(in.Size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(in.Font);
    p.setPen(Qt::black);
    p.setBrush(QColor(in.Face));
    p.drawRect(QRect(QPoint(0, 0), image.size() - QSize(1, 1)));
    const int n = int(in.Lines.size());
    if (n == 0)
        return image;   // an empty reply: the frame only
    const double h = double(in.Size.height()) / n;
    const int model = in.ModelIndex;
    if ((model >= 1 && model <= 8) || model == 10) {
        for (int i = 1; i < n; ++i)
            DrawLcdLine(p, 5, Round(i * h), in.Lines.at(i - 1));
    } else if (model == 11 && n == 1 && in.Lines.at(0).size() >= 18) {
        DrawCells(p, in);
    }
    return image;
}

QImage DrawPanelTerminals()
{
    const int w = PanelTerminalPitch, y = PanelTerminalScrewY;
    QImage image(PanelTerminalCount * w, 64, QImage::Format_RGB32);
    image.fill(FromTColor(0x306030));   // the housing
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < PanelTerminalCount; ++i) {
        const int x = i * w;
        p.setPen(Qt::black);
        p.setBrush(QColor(FromTColor(0x408040)));
        p.drawRect(x, 2, w - 2, 59);                      // the terminal's body
        p.setBrush(Qt::black);
        p.drawRect(x + 4, 8, w - 10, 10);                 // the wire entry
        p.setBrush(QColor(PanelColour::Silver));
        p.drawEllipse(QPoint(x + w / 2 - 1, y), 7, 7);    // the screw head with its slot
        p.drawLine(x + w / 2 - 5, y + 4, x + w / 2 + 3, y - 4);
        p.setPen(Qt::white);
        // Terminals are numbered from 1, under each screw.
        p.drawText(QRect(x, 46, w - 2, 14), Qt::AlignCenter, QString::number(i + 1));
    }
    return image;
}

QFont PanelLcdFont(const QString &name, const PanelFontSize &size, const QString &folder)
{
    QFont font;
    if (name == QLatin1String("ZOLT")) {
        // The system fixed font is the base, so a missing or unloadable file still gives a
        // monospaced face.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A file is registered once; its first family is the face.
        static std::map<QString, QString> registered;
        const QString file = ProgramFolder::findCaseInsensitive(folder, QStringLiteral("ZOLT.FON"));
        if (QFileInfo(file).isFile()) {
            const QString path = QFileInfo(file).canonicalFilePath();
            auto it = registered.find(path);
            if (it == registered.end())
                it = registered.emplace(path, QFontDatabase::applicationFontFamilies(
                                                  QFontDatabase::addApplicationFont(path)).value(0)).first;
            // A failed load stores an empty family, so that path is not tried again and the fixed
            // font stays.
            if (!it->second.isEmpty())
                font.setFamily(it->second);
        }
    } else {
        // Every name other than "ZOLT" gets the generic sans-serif family, whatever the name is.
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("Sans Serif"));
    }
    font.setPointSize(size.Points);
    font.setBold(size.Bold);
    return font;
}
