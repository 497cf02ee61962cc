/*
 * Keeps a list of batch paths in one group of the placement settings file, one numbered key per
 * path. Load and Save build the keys with the same helper and stop at the same kMaxEntries, so the
 * order of the list survives a round trip.
 */
#include "app/RecentBatchStore.h"

#include "app/WindowPlacement.h"
#include "platform/SettingsFile.h"

#include <QFileInfo>
#include <QSettings>

namespace app {

namespace {
const QString kGroup = QStringLiteral("RecentBatches");
QString Key(int i) {
  return QStringLiteral("File%1").arg(i + 1);
}
} // namespace

QStringList RecentBatchStore::Load() const {
  const QString path = PlacementFilePath();
  if (!QFileInfo::exists(path))
    return {};
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  QStringList paths;
  for (int i = 0; i < responses::RecentBatches::kMaxEntries; ++i) {
    const QString entry = settings.value(Key(i)).toString();
    if (!entry.isEmpty())
      paths << entry;
  }
  return paths;
}

void RecentBatchStore::Save(const QStringList &paths) {
  platform::UpdateSettingsFile(PlacementFilePath(), [&](QSettings &settings) {
    // Clears the old keys first; otherwise a shorter list would leave stale paths behind it.
    settings.remove(kGroup);
    settings.beginGroup(kGroup);
    for (int i = 0; i < paths.size() && i < responses::RecentBatches::kMaxEntries; ++i)
      settings.setValue(Key(i), paths[i]);
    settings.endGroup();
  });
}

} // namespace app
