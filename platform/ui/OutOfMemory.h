#pragma once
// What every window says when a dialog or window it opens cannot be allocated.
#include "platform/MessageBox.h"

#include <QString>

class QObject;

namespace platform::ui {

inline constexpr const char *kOutOfMemoryText = " System out of Memory ";

// Shows " System out of Memory " (with its spaces, no caption of its own) over owner.
inline void ShowOutOfMemory(QObject *owner = nullptr) {
  platform::ShowMessage(QString::fromLatin1(kOutOfMemoryText),
                        QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                        platform::Icon::None, owner);
}

} // namespace platform::ui
