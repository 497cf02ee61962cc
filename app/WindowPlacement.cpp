/*
 * Stores the main window's frame and maximized state in the program's settings file, and does the
 * geometry for putting windows on a screen. The frame is saved as one "x,y,width,height" string,
 * which loading takes whole or not at all. The geometry functions work only on the rectangles
 * passed in and touch neither the file nor a window.
 */
#include "app/WindowPlacement.h"

#include "platform/SettingsFile.h"
#include "platform/SystemProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace app {

namespace {
const QString kKeyFrame = QStringLiteral("MainWindow/Frame");
const QString kKeyMaximized = QStringLiteral("MainWindow/Maximized");
} // namespace

QString PlacementFilePath() {
  return platform::ProgramSettingsPath();
}

std::optional<WindowPlacement> LoadPlacement() {
  const QString path = PlacementFilePath();
  if (!QFileInfo::exists(path))
    return std::nullopt;
  const QSettings settings(path, QSettings::IniFormat);
  // A missing key gives an empty string, which splits into one part and fails the count below.
  // QSettings quotes a value with commas when it writes it; unquoted in the file, it would read
  // back as a list, whose toString() is empty.
  const QStringList parts = settings.value(kKeyFrame).toString().split(QLatin1Char(','));
  if (parts.size() != 4)
    return std::nullopt;
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok)
      return std::nullopt;
  }
  // Only the size is checked: x and y may be negative, as on a screen left of the primary one.
  if (values[2] <= 0 || values[3] <= 0)
    return std::nullopt;
  return WindowPlacement{QRect(values[0], values[1], values[2], values[3]),
                         settings.value(kKeyMaximized).toBool()};
}

bool SavePlacement(const WindowPlacement &placement) {
  const QRect &r = placement.frame;
  return platform::UpdateSettingsFile(PlacementFilePath(), [&](QSettings &settings) {
    settings.setValue(
        kKeyFrame,
        QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    settings.setValue(kKeyMaximized, placement.maximized);
  });
}

bool IsReachable(const QRect &frame, const QList<QRect> &screens) {
  for (const QRect &screen : screens) {
    const QRect common = screen.intersected(frame);
    // On a 1920 wide screen at 0, a frame starting at x 1820 shows 100 pixels and passes; at 1850
    // it shows 70 and fails.
    if (common.width() >= 100 && common.height() >= 50)
      return true;
  }
  return false;
}

namespace {
// value moved into [low, high]; low when the range is empty, so a window larger than the
// screen keeps its title bar on it.
int Within(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}
qint64 Covered(const QRect &a, const QRect &b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}
} // namespace

QPoint PlaceBeside(const QRect &area, const QRect &main, const QSize &size) {
  // QRect's right() is left + width - 1, hence the + 1. In a 1920 wide area at 0, a 400 wide
  // window can start at 1520 at the latest.
  const int lastX = area.right() + 1 - size.width();
  const int lastY = area.bottom() + 1 - size.height();
  const int alongX = Within(main.left(), area.left(), lastX);
  const int alongY = Within(main.top(), area.top(), lastY);
  const QPoint beside[] = {{main.right() + 1, alongY},
                           {main.left() - size.width(), alongY},
                           {alongX, main.bottom() + 1},
                           {alongX, main.top() - size.height()}};
  // With an area of 1920 x 1080 at 0,0, a main window of 800 x 600 at 100,100 and a size of 400 x
  // 300, the first place, 900,100, already fits.
  for (const QPoint &place : beside)
    if (area.contains(QRect(place, size)))
      return place;
  // How much of the main window a window covers is least at an edge of the area or of the
  // main window, in each direction apart.
  const int xs[] = {area.left(), main.left() - size.width(), main.right() + 1, lastX};
  const int ys[] = {area.top(), main.top() - size.height(), main.bottom() + 1, lastY};
  QPoint best = area.topLeft();
  qint64 least = -1;
  for (const int x : xs)
    for (const int y : ys) {
      const QPoint place(Within(x, area.left(), lastX), Within(y, area.top(), lastY));
      const qint64 covered = Covered(QRect(place, size), main);
      // Strictly less, so the earliest candidate wins a tie: over a main window that fills the
      // area, the result is the area's top left corner.
      if (least < 0 || covered < least) {
        least = covered;
        best = place;
      }
    }
  return best;
}

} // namespace app
