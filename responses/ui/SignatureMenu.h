#pragma once
// The signature box's context menu: copy the image to the clipboard, or save it as a PNG
// file of its real pixels (not a picture of the screen).
#include "responses/T4Decoder.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace responses::ui {

using SignatureSource = std::function<const std::optional<T4Drawing> &()>;

// Adds "&Copy Image" and "&Save as PNG..." to box's context menu. askPath gives the file
// to save to (a file dialog when empty). Nothing happens while no signature is held.
void AddSignatureActions(QWidget *box, SignatureSource source,
                         std::function<QString()> askPath = {});

} // namespace responses::ui
