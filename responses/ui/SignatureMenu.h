#pragma once
// The signature box's context menu: copy the image to the clipboard, or save it as a PNG
// file of its real pixels (not a picture of the screen).
#include <QImage>

#include <QString>

#include <functional>

class QWidget;

namespace responses::ui {

// The image to copy or save: the signature's whole bitmap; null while none is held.
using SignatureSource = std::function<QImage()>;

// Adds "&Copy Image" and "&Save as PNG..." to box's context menu. askPath gives the file
// to save to (a file dialog when empty). Nothing happens while no signature is held.
void AddSignatureActions(QWidget *box, SignatureSource source,
                         std::function<QString()> askPath = {});

} // namespace responses::ui
