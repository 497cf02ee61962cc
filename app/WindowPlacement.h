#pragma once
// The main window's last size and place, kept beside the system profile in "velantra.ini"
// (section [MainWindow]), so the window opens where the user left it.
#include <QRect>
#include <QString>

#include <optional>

namespace app {

struct WindowPlacement {
  QRect frame; // outer geometry, frame included
  bool maximized = false;
};

// "velantra.ini" in the directory of the system profile.
QString PlacementFilePath();
// The placement saved last; nothing when none was saved or it cannot be read.
std::optional<WindowPlacement> LoadPlacement();
// Saves the placement; false when it cannot be written.
bool SavePlacement(const WindowPlacement &placement);
// True when at least a corner of 100 x 50 pixels of frame lies on one of the screens.
bool IsReachable(const QRect &frame, const QList<QRect> &screens);
// Where a window of size (frame included) opens beside the main window's frame within the
// screen's area: right, left, below or above it, the first that holds it; else the place in
// the area that covers least of the main window.
QPoint PlaceBeside(const QRect &area, const QRect &main, const QSize &size);

} // namespace app
