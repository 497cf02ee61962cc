/*
 * Turns a drive letter and a typed directory into a native path, and creates the directories if
 * asked. DestinationPath and MakeDestinationPath share Walk, which starts at the drive's root or
 * current directory and takes the typed components, then the relative ones, one by one. The
 * functions that return a path report failure by an empty string, so a caller must test for it
 * before using the path.
 */
#include "installer/Destination.h"

#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/SystemProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace installer {

namespace {

// The drive's root, or empty; a trailing separator never counts.
QString CleanRoot(QChar letter) {
  const QString root = platform::DriveRoot(letter.toUpper());
  if (root.isEmpty())
    return QString();
  return QDir::cleanPath(QDir(root).absolutePath());
}

bool IsInside(const QString &path, const QString &root) {
  // The general test below would look for two slashes after this root and match nothing but the
  // root itself.
  if (root == QLatin1String("/"))
    return path.startsWith(QLatin1Char('/'));
  // The added slash keeps /a/bc from counting as inside /a/b.
  return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString Child(const QString &directory, const QString &name) {
  const QString joined =
      directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
  // The resolver takes an absolute native path as a path from the root, matching each
  // component in any case.
  return platform::ResolvePath(joined);
}

// One walk for both uses: with create, each missing component is made on the way.
QString Walk(QChar letter, const QString &typed, const QString &relative, bool create) {
  const QString root = DriveDirectory(letter);
  if (root.isEmpty())
    return QString();
  QString path = typed;
  // Both kinds of slash separate components. For a drive whose root is /c, a typed \APP with the
  // relative path DAT/U1 leads to /c/APP/DAT/U1.
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  QString current = path.startsWith(QLatin1Char('\\')) ? root : DriveCurrentDirectory(letter);
  QStringList components = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  components += QString(relative)
                    .replace(QLatin1Char('/'), QLatin1Char('\\'))
                    .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (const QString &component : components) {
    if (component == QLatin1String("."))
      continue;
    if (component == QLatin1String("..")) {
      // At the root, .. is dropped without an error, so \..\APP ends in the same place as \APP.
      if (current != root)
        current = QFileInfo(current).path();
      continue;
    }
    const QString next = Child(current, component);
    if (next.isEmpty())
      return QString();
    // The second isDir accepts a directory that something else made between the first test and
    // mkdir. A failure here leaves the components made before it in place.
    if (create && !QFileInfo(next).isDir() && !QDir().mkdir(next) && !QFileInfo(next).isDir())
      return QString();
    current = next;
  }
  return current;
}

} // namespace

bool IsDisketteDrive(QChar letter) {
  return letter.toUpper() < QLatin1Char('C');
}

QString DriveDirectory(QChar letter) {
  const QString root = CleanRoot(letter);
  return !root.isEmpty() && QFileInfo(root).isDir() ? root : QString();
}

QString DriveCurrentDirectory(QChar letter) {
  const QString root = DriveDirectory(letter);
  if (root.isEmpty())
    return QString();
  const QString current = QDir::cleanPath(QDir::currentPath());
  return IsInside(current, root) ? current : root;
}

std::optional<quint64> DriveFreeBytes(QChar letter) {
  const QString root = DriveDirectory(letter);
  if (root.isEmpty())
    return std::nullopt;
  return platform::FreeDiskBytes(root);
}

QString DestinationPath(QChar letter, const QString &typed, const QString &relative) {
  return Walk(letter, typed, relative, false);
}

QString MakeDestinationPath(QChar letter, const QString &typed, const QString &relative) {
  return Walk(letter, typed, relative, true);
}

} // namespace installer
