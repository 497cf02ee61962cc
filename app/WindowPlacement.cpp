#include "app/WindowPlacement.h"

#include "platform/SettingsFile.h"
#include "platform/SystemProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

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
    if (common.width() >= 100 && common.height() >= 50)
      return true;
  }
  return false;
}

} // namespace app
