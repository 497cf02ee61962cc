#pragma once
// The decoded signature as an image of its own pixels, one pixel per run pixel, as the
// response window draws it: black runs on white, just wide and high enough for every run.
#include "responses/T4Decoder.h"

#include <QImage>
#include <QString>

namespace responses {

// A null image when the drawing has no runs.
QImage RenderSignatureImage(const T4Drawing &drawing);

// The signature's whole bitmap from its T.4 data (most significant bit first): every scan
// line, as wide as its widest line, black on white, with the fax resolution of its lines
// (204 x 196 dots per inch) in the image. A null image when nothing was decoded.
QImage SignatureBitmap(const QByteArray &t4Image);
inline constexpr int kSignatureDpiX = 204;
inline constexpr int kSignatureDpiY = 196;

// Writes an image as PNG through the link-safe writer; false when it is null or the file
// cannot be written (an old file is then kept).
bool SaveImagePng(const QImage &image, const QString &nativePath);

// Writes the image as PNG, replacing the file atomically; false when there is nothing to
// write or the file cannot be written (an old file is then kept).
bool SaveSignaturePng(const T4Drawing &drawing, const QString &nativePath);

} // namespace responses
