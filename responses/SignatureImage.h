#pragma once
// The decoded signature as an image of its own pixels, one pixel per run pixel, as the
// response window draws it: black runs on white, just wide and high enough for every run.
#include "responses/T4Decoder.h"

#include <QImage>
#include <QString>

namespace responses {

// A null image when the drawing has no runs.
QImage RenderSignatureImage(const T4Drawing &drawing);

// Writes the image as PNG, replacing the file atomically; false when there is nothing to
// write or the file cannot be written (an old file is then kept).
bool SaveSignaturePng(const T4Drawing &drawing, const QString &nativePath);

} // namespace responses
