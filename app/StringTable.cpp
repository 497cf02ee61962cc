/*
 * Maps string numbers to fixed texts and fills a count into those that carry a placeholder.
 */
#include "app/StringTable.h"

namespace app {

QString LoadString(int id) {
  switch (id) {
  case kStrMemoryFree:
  case kStrDiskFree:
    return QStringLiteral("%lu KB Free");
  case kStrUnavailable:
    return QStringLiteral("Unavailable");
  case kStrNotPresent:
    return QStringLiteral("Not present");
  case kStrPresent:
    return QStringLiteral("Present");
  default:
    return QString();
  }
}

// 2048 gives "2048 KB Free"; a text without %lu comes back unchanged, an unknown number as an
// empty string.
QString FormatKilobytes(int formatId, quint64 kilobytes) {
  QString text = LoadString(formatId);
  text.replace(QLatin1String("%lu"), QString::number(kilobytes));
  return text;
}

} // namespace app
