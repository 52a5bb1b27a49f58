// The raster engine draws a one-pixel line in 26.6 fixed point, one pixel per step along the
// line's longer axis, with square caps half a pixel long, and mends the joins of a polyline:
// a pixel that two segments share is set once, a diagonal gap between them is filled, a turn
// back along the same axis starts with a cap. The rules below give the same pixels; the tests
// compare them with the engine's drawing.

#include "ThinPolyline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

enum Direction { NoDirection = 0, TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8 };
constexpr int VerticalMask = TopToBottom | BottomToTop;
constexpr int HorizontalMask = LeftToRight | RightToLeft;
enum Caps { NoCaps = 0, CapBegin = 1, CapEnd = 2 };

// Larger images would overflow the fixed-point steps.
constexpr int MaxSide = 16000;

struct Pixel
{
    int x = INT_MIN, y = INT_MIN;
    bool operator==(const Pixel &) const = default;
};

int SwapCaps(int caps)
{
    return ((caps & CapBegin) << 1) | ((caps & CapEnd) >> 1);
}

class Rasterizer
{
public:
    Rasterizer(QImage &image, QRgb colour)
        : m_bits(image.bits()), m_stride(image.bytesPerLine()), m_colour(colour)
    {
    }
    void Polyline(const QPolygon &points, bool caps);

private:
    template <bool Steep>
    bool Segment(QPoint from, QPoint to, int caps);
    void Set(Pixel p) { reinterpret_cast<QRgb *>(m_bits + p.y * m_stride)[p.x] = m_colour; }

    uchar *m_bits;
    qsizetype m_stride;
    QRgb m_colour;
    int m_lastDir = NoDirection;
    bool m_lastAxisAligned = false;
    Pixel m_last;   // the last pixel of the previous segment
};

void Rasterizer::Polyline(const QPolygon &points, bool caps)
{
    QPoint from = points.constFirst();
    int segmentCaps = caps ? CapBegin : NoCaps;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (caps && i == points.size() - 1)
            segmentCaps |= CapEnd;
        // A segment that sets no pixel leaves the next one starting where it started.
        const QPoint to = points.at(i);
        const bool steep = std::abs(to.x() - from.x()) < std::abs(to.y() - from.y());
        if (steep ? Segment<true>(from, to, segmentCaps) : Segment<false>(from, to, segmentCaps))
            from = to;
        segmentCaps = NoCaps;
    }
}

// One pixel per step of the major axis (y for steep segments); the minor coordinate runs in
// 16.16 fixed point.
template <bool Steep>
bool Rasterizer::Segment(QPoint from, QPoint to, int caps)
{
    if (from == to)
        return false;
    const auto at = [](int major, int minor) { return Steep ? Pixel{minor, major} : Pixel{major, minor}; };
    const auto majorOf = [](Pixel p) { return Steep ? p.y : p.x; };
    const auto minorOf = [](Pixel p) { return Steep ? p.x : p.y; };
    int m1 = (Steep ? from.y() : from.x()) * 64, n1 = (Steep ? from.x() : from.y()) * 64;
    int m2 = (Steep ? to.y() : to.x()) * 64, n2 = (Steep ? to.x() : to.y()) * 64;
    int dir = Steep ? TopToBottom : LeftToRight;
    bool swapped = false;
    if (m1 > m2) {
        swapped = true;
        std::swap(m1, m2);
        std::swap(n1, n2);
        caps = SwapCaps(caps);
        dir = Steep ? BottomToTop : RightToLeft;
    }
    const int inc = int(int64_t(n2 - n1) * 65536 / (m2 - m1));
    int n = n1 * 1024;
    // Turning back along the same axis starts with a cap.
    if ((m_lastDir ^ (Steep ? VerticalMask : HorizontalMask)) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        m1 -= 32;
        n -= inc >> 1;
    }
    if (caps & CapEnd)
        m2 += 32;
    int ms = (m1 + 32) >> 6, me = (m2 + 32) >> 6;
    if ((caps & CapBegin) && majorOf(m_last) == ms + 1)
        ++ms;
    if (ms == me)
        return false;

    n += (((ms << 6) + (inc > 0 ? 32 : 0) - m1) * inc) >> 6;
    Pixel first = at(ms, n >> 16);
    Pixel last = at(me - 1, (n + (me - ms - 1) * inc) >> 16);
    if (swapped)
        std::swap(first, last);
    const bool axisAligned = std::abs(inc) < (1 << 14);
    if (m_last.x != INT_MIN) {
        const int dMajor = std::abs(majorOf(m_last) - majorOf(first));
        const int dMinor = std::abs(minorOf(m_last) - minorOf(first));
        if (first == m_last) {
            // The shared pixel is set once.
            if (swapped) {
                --me;
            } else {
                ++ms;
                n += inc;
            }
        } else if (m_lastDir != dir && ((axisAligned && m_lastAxisAligned && m_last.x != first.x && m_last.y != first.y) ||
                                        dMajor > 1 || dMinor > 1)) {
            // The gap at the corner is filled.
            if (swapped) {
                ++me;
            } else {
                --ms;
                n -= inc;
            }
        } else if (m_lastDir == dir && dMinor <= 1 && dMajor > 1) {
            n += inc >> 1;
            last = at(majorOf(last), swapped ? n >> 16 : (n + (me - ms - 1) * inc) >> 16);
        }
    }
    m_lastDir = dir;
    m_lastAxisAligned = axisAligned;
    if constexpr (Steep) {
        uchar *line = m_bits + ms * m_stride;
        do {
            reinterpret_cast<QRgb *>(line)[n >> 16] = m_colour;
            line += m_stride;
            n += inc;
        } while (++ms < me);
    } else {
        do {
            Set(at(ms, n >> 16));
            n += inc;
        } while (++ms < me);
    }
    m_last = last;
    return true;
}

} // namespace

bool DrawsThinPolylineItself(const QPainter &canvas, const QPolygon &points)
{
    const QPen &pen = canvas.pen();
    if (!canvas.isActive() || canvas.paintEngine()->type() != QPaintEngine::Raster || points.size() < 2 ||
        pen.style() != Qt::SolidLine || (pen.widthF() != 0 && pen.widthF() != 1) || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || canvas.testRenderHint(QPainter::Antialiasing) || canvas.hasClipping() ||
        !canvas.deviceTransform().isIdentity() || canvas.opacity() != 1.0 ||
        (canvas.compositionMode() != QPainter::CompositionMode_SourceOver &&
         canvas.compositionMode() != QPainter::CompositionMode_Source))
        return false;
    // A closed polyline is joined at its start as well.
    if (points.constFirst() == points.constLast())
        return false;
    const QImage *image = dynamic_cast<const QImage *>(canvas.device());
    // Writing into a shared image would detach it from the painter.
    if (!image || !image->isDetached() || image->width() > MaxSide || image->height() > MaxSide ||
        (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QRect inside = image->rect().adjusted(1, 1, -1, -1);
    return std::all_of(points.cbegin(), points.cend(), [&](QPoint p) { return inside.contains(p); });
}

void DrawThinPolyline(QPainter &canvas, const QPolygon &points)
{
    if (!DrawsThinPolylineItself(canvas, points)) {
        canvas.drawPolyline(points);
        return;
    }
    QImage &image = *static_cast<QImage *>(canvas.device());
    Rasterizer(image, canvas.pen().color().rgba()).Polyline(points, canvas.pen().capStyle() != Qt::FlatCap);
}
