/*
 * Edits an INI file by way of a scratch copy: read the original, let the callback change the copy,
 * then write the copy's bytes back over the original. Each step that fails returns before the
 * original is touched.
 */
#include "platform/SettingsFile.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace platform {

namespace {
// Far above any settings file this program keeps.
constexpr qint64 kMaxSettingsBytes = 1 << 20;
} // namespace

bool UpdateSettingsFile(const QString &nativePath, const std::function<void(QSettings &)> &change) {
  const FileRead old = ReadFileChecked(nativePath, kMaxSettingsBytes);
  // Only Failed stops here; a missing file has empty data, so the change starts from empty
  // settings.
  if (old.status == FileRead::Status::Failed)
    return false;
  const QTemporaryDir scratch; // 0700, this user's only
  if (!scratch.isValid())
    return false;
  const QString copy = scratch.filePath(QFileInfo(nativePath).fileName());
  if (!WriteFileAtomically(copy, old.data, FileAccess::Private))
    return false;
  {
    QSettings settings(copy, QSettings::IniFormat);
    change(settings);
    // Forces the changes into the copy now, so that status reports write errors before the copy is
    // read back.
    settings.sync();
    if (settings.status() != QSettings::NoError)
      return false;
  }
  const std::optional<QByteArray> updated = ReadWholeFile(copy, kMaxSettingsBytes);
  return updated && QDir().mkpath(QFileInfo(nativePath).absolutePath()) &&
         WriteFileAtomically(nativePath, *updated);
}

} // namespace platform
