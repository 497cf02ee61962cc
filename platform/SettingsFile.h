#pragma once
// Changes to a settings file in the INI format that QSettings reads. QSettings writes
// through a link at its path, so the change is made on a private copy and the result is
// written back whole through WriteFileAtomically: a link at the path is replaced, its
// target never written, and a failed save leaves the old file as it was. Sections and keys
// the change leaves alone stay as they were.
#include <QString>

#include <functional>

class QSettings;

namespace platform {

// Applies change to the settings of the file at nativePath (created when missing, with its
// directory); false when the file exists but cannot be read, or the new one cannot be
// written.
bool UpdateSettingsFile(const QString &nativePath, const std::function<void(QSettings &)> &change);

} // namespace platform
