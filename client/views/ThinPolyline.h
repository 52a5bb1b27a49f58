#pragma once
// One-pixel solid polylines written straight into the lines of a raster image, with the pixels
// the raster paint engine sets for the same polyline (aliased, pen width 1 or 0): the same
// picture, without the engine's cost per pixel of steep segments.

#include <QPolygon>

class QPainter;

// Draws points with the canvas's pen. Straight into the image when the canvas paints an RGB32 or
// ARGB32 image with an opaque solid pen of width 0 or 1, no antialiasing, transform or clip, the
// polyline is open and lies a pixel inside the image; otherwise through the canvas.
void DrawThinPolyline(QPainter &canvas, const QPolygon &points);

// Whether DrawThinPolyline writes these points itself on this canvas.
bool DrawsThinPolylineItself(const QPainter &canvas, const QPolygon &points);
