/*
 * Sets up a temporary directory as the current one and points two environment variables at paths
 * inside it; the destructor puts the old values back. Directory and environment belong to the
 * whole process, so trees whose lifetimes overlap must be destroyed in reverse order.
 */
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempTree::TempTree()
    : previousDirectory_(QDir::currentPath()), previousIni_(qgetenv("QRB_SYSTEM_INI")),
      previousLogon_(qgetenv("QRB_NETWORK_LOGON")) {
  if (!dir_.isValid())
    return;
  qputenv("QRB_SYSTEM_INI", QFile::encodeName(dir_.filePath(QStringLiteral("system.ini"))));
  qputenv("QRB_NETWORK_LOGON",
          QFile::encodeName(dir_.filePath(QStringLiteral("private/network-logon"))));
  valid_ = QDir::setCurrent(dir_.path());
}

TempTree::~TempTree() {
  // This body runs before dir_ removes the tree, so the process has left the directory by then.
  QDir::setCurrent(previousDirectory_);
  auto restore = [](const char *name, const QByteArray &value) {
    // Null means the variable was not set at all, which differs from set but empty.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  };
  restore("QRB_SYSTEM_INI", previousIni_);
  restore("QRB_NETWORK_LOGON", previousLogon_);
}

QString TempTree::Path(const QString &relative) const {
  return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

bool TempTree::MakeDir(const QString &relative) const {
  return QDir(dir_.path()).mkpath(relative);
}

bool TempTree::WriteFile(const QString &relative, const QByteArray &bytes) const {
  const QString path = Path(relative);
  if (!QDir().mkpath(QFileInfo(path).path()))
    return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray TempTree::ReadFile(const QString &relative) const {
  QFile file(Path(relative));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  QByteArray bytes = file.readAll();
  // An empty file must stay distinct from an unreadable one, which gives a null array.
  if (bytes.isNull())
    bytes = QByteArray("");
  return bytes;
}

bool TempTree::WriteSystemProfile(const QByteArray &ini) const {
  return WriteFile(QStringLiteral("system.ini"), ini);
}

} // namespace testsupport
