#pragma once
// The installer's backdrop picture: 64 horizontal bands of blue fading down (band i has
// blue 255 - 4 i, each the area's height / 64 high, black below the last), then bitmap 115
// from the top-left corner and bitmap 116 at the bottom-right corner, each combined with
// what is below by a bitwise OR, so that their black parts leave the bands showing.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace installer {

inline constexpr int kBackdropBands = 64;
inline constexpr const char *kBitmap115 = ":/installer/115.svg";
inline constexpr const char *kBitmap116 = ":/installer/116.svg";

QColor BandColour(int band);

// Fills area with the bands and black below them.
void PaintBands(QPainter &painter, const QRect &area);

// The whole picture for a client area of that size.
QImage RenderBackdrop(const QSize &client);

} // namespace installer
