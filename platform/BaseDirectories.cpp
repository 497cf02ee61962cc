#include "platform/BaseDirectories.h"

#include <QDir>

namespace platform {

namespace {

QString BaseDirectory(const char *variable, const char *belowHome) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value))
    return value;
  return QDir::homePath() + QLatin1Char('/') + QLatin1String(belowHome);
}

} // namespace

QString ConfigHome() {
  return BaseDirectory("XDG_CONFIG_HOME", ".config");
}

QString DataHome() {
  return BaseDirectory("XDG_DATA_HOME", ".local/share");
}

QString ProgramConfigDirectory() {
  return ConfigHome() + QStringLiteral("/velantra");
}

} // namespace platform
