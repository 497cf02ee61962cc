/*
 * Reads the idle hang-up time from the placement file, falling back to the default for a missing
 * file or an unusable value.
 */
#include "app/LineSettings.h"

#include "app/WindowPlacement.h"
#include "link/IdleHangUp.h"

#include <QFileInfo>
#include <QSettings>

namespace app {

int LoadIdleHangUpMinutes() {
  constexpr int kMaxMinutes = 24 * 60;
  const QString path = PlacementFilePath();
  if (!QFileInfo::exists(path))
    return hostlink::IdleHangUpTimer::kDefaultMinutes;
  const QSettings settings(path, QSettings::IniFormat);
  bool ok = false;
  const int minutes =
      settings.value(QStringLiteral("Line/IdleHangUpMinutes")).toString().trimmed().toInt(&ok);
  // A missing key gives an empty text, which fails the conversion like "5x" does and leaves ok
  // false.
  return ok && minutes >= 0 && minutes <= kMaxMinutes ? minutes
                                                      : hostlink::IdleHangUpTimer::kDefaultMinutes;
}

} // namespace app
