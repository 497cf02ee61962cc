/*
 * Lets the program use drive letters, backslashes and case-insensitive names on a case-sensitive
 * file system. ResolvePath turns such a path into a native one, and the file operations run it
 * first and treat an empty result as failure. FindFiles resolves only the directory part and
 * matches the rest as a wildcard against the entries. ExclusiveFileLock stands apart: it takes a
 * native path and holds its lock through an open descriptor.
 */
#include "platform/Paths.h"

#include "platform/SystemProfile.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

QString Normalized(const QString &systemPath) {
  QString path = systemPath;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return path;
}

// The entry of dir named like component: the exact name if present, else the first
// case-insensitive match in name order, else nothing.
QString MatchEntry(const QString &dir, const QString &component) {
  // The exact name wins, so files whose names differ only in case can each still be reached.
  if (QFileInfo::exists(dir + QLatin1Char('/') + component))
    return component;
  const QStringList entries = QDir(dir).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &entry : entries)
    if (entry.compare(component, Qt::CaseInsensitive) == 0)
      return entry;
  return QString();
}

// Glob match of one part ('*', '?'), case-insensitive, iterative with backtracking.
bool MatchPart(QStringView pattern, QStringView text) {
  // star is the last '*' seen and resume the text position it has swallowed up to. On a mismatch
  // that '*' takes one more character and matching restarts behind it: "*ab" on "aab" fails at the
  // second "a", moves resume to 1 and then matches "ab".
  qsizetype p = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                      pattern[p].toCaseFolded() == text[t].toCaseFolded())) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over at the end match the empty rest of the text.
  while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
    ++p;
  return p == pattern.size();
}

unsigned AttributesOf(const QFileInfo &info) {
  unsigned attributes = info.isDir() ? kDirectory : kArchive;
  if (info.fileName().startsWith(QLatin1Char('.')))
    attributes |= kHidden;
  if (!info.isWritable())
    attributes |= kReadOnly;
  // Neither a directory nor a regular file, such as a device or a socket.
  if (!info.isDir() && !info.isFile())
    attributes |= kSystem;
  return attributes;
}

} // namespace

QString ResolvePath(const QString &systemPath) {
  QString path = Normalized(systemPath);
  if (path.isEmpty())
    return QString();
  QString current;
  if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) {
    // The rest is taken from the drive's root, so "C:x" and "C:\x" resolve alike.
    current = DriveRoot(path[0]);
    if (current.isEmpty())
      return QString();
    path = path.mid(2);
  } else if (path.startsWith(QLatin1Char('\\'))) {
    current = QStringLiteral("/");
  } else {
    current = QDir::currentPath();
  }
  // Set once a component is not found; later ones are then kept as typed, so a file yet to be
  // created still gets a path. With /data/Foo on disk, "\DATA\foo\New.txt" gives
  // /data/Foo/New.txt.
  bool missing = false;
  const QStringList components = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (const QString &component : components) {
    if (component == QLatin1String("."))
      continue;
    if (component == QLatin1String("..")) {
      current = QFileInfo(current).path();
      // Going up may lead back to a directory that exists, and from there names are matched
      // against the disk again.
      missing = !QFileInfo(current).isDir();
      continue;
    }
    QString name = component;
    if (!missing) {
      const QString match = MatchEntry(current, component);
      if (match.isEmpty())
        missing = true;
      else
        name = match;
    }
    current =
        current.endsWith(QLatin1Char('/')) ? current + name : current + QLatin1Char('/') + name;
  }
  return current;
}

bool MatchesWildcard(const QString &pattern, const QString &name) {
  // A trailing dot asks for names without an extension: "READ*." matches "README" but not
  // "readme.txt".
  if (pattern.endsWith(QLatin1Char('.')) && pattern != QLatin1String(".")) {
    if (name.contains(QLatin1Char('.')))
      return false;
    return MatchPart(QStringView(pattern).chopped(1), name);
  }
  const qsizetype patternDot = pattern.lastIndexOf(QLatin1Char('.'));
  if (patternDot < 0)
    return MatchPart(pattern, name);
  // Base and extension are matched separately, split at the last dot. A name without a dot has an
  // empty extension, which '*' accepts, so "*.*" also matches "README".
  const qsizetype nameDot = name.lastIndexOf(QLatin1Char('.'));
  const QStringView nameBase = nameDot < 0 ? QStringView(name) : QStringView(name).left(nameDot);
  const QStringView nameExt = nameDot < 0 ? QStringView() : QStringView(name).mid(nameDot + 1);
  return MatchPart(QStringView(pattern).left(patternDot), nameBase) &&
         MatchPart(QStringView(pattern).mid(patternDot + 1), nameExt);
}

QList<DirEntry> FindFiles(const QString &systemPattern, unsigned attributes) {
  const QString pattern = Normalized(systemPattern);
  const bool hasDrive = pattern.size() >= 2 && pattern[1] == QLatin1Char(':');
  const qsizetype slash = pattern.lastIndexOf(QLatin1Char('\\'));
  QString dirPart = QStringLiteral(".");
  QString wildcard = pattern;
  if (slash >= 0) {
    // The separator stays in the directory part, so "\*.txt" searches the root instead of an empty
    // path.
    dirPart = pattern.left(slash + 1);
    wildcard = pattern.mid(slash + 1);
  } else if (hasDrive) {
    // "C:*.txt" becomes directory "C:\" and wildcard "*.txt".
    dirPart = pattern.left(2) + QLatin1Char('\\');
    wildcard = pattern.mid(2);
  }
  const QString dir = ResolvePath(dirPart);
  QList<DirEntry> found;
  if (dir.isEmpty() || wildcard.isEmpty())
    return found;
  const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &info : entries) {
    const unsigned entryAttributes = AttributesOf(info);
    const unsigned extra = entryAttributes & (kDirectory | kHidden | kSystem);
    // attributes lists the special kinds to include besides ordinary files; with 0, directories,
    // hidden and system entries are left out. Read-only and archive never exclude an entry.
    if ((extra & ~attributes) != 0 || !MatchesWildcard(wildcard, info.fileName()))
      continue;
    found.append(DirEntry{info.fileName(), entryAttributes, info.isDir() ? 0 : info.size(),
                          info.lastModified()});
  }
  return found;
}

bool MakeDirectory(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  if (path.isEmpty())
    return false;
  if (QFileInfo(path).isDir())
    return true;
  // Creates a single level; the parent directory must already exist.
  return QDir().mkdir(path);
}

bool RemoveDirectory(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  // rmdir removes only an empty directory.
  return !path.isEmpty() && QFileInfo(path).isDir() && QDir().rmdir(path);
}

bool DeleteFile(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  return !path.isEmpty() && !QFileInfo(path).isDir() && QFile::remove(path);
}

bool RenameFile(const QString &fromSystemPath, const QString &toSystemPath) {
  const QString from = ResolvePath(fromSystemPath);
  const QString to = ResolvePath(toSystemPath);
  if (from.isEmpty() || to.isEmpty() || QFileInfo::exists(to))
    return false;
  return QFile::rename(from, to);
}

bool CopyFile(const QString &fromSystemPath, const QString &toSystemPath) {
  const QString from = ResolvePath(fromSystemPath);
  const QString to = ResolvePath(toSystemPath);
  if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isFile() || QFileInfo(to).isDir())
    return false;
  // The source is read completely before the target is touched, so a failed read leaves an
  // existing target as it was.
  const std::optional<QByteArray> data = ReadWholeFile(from, std::numeric_limits<qint64>::max());
  if (!data || !WriteFileAtomically(to, *data))
    return false;
  // Comes after the data, so false here can mean the content was copied but the permissions were
  // not.
  return QFile::setPermissions(to, QFileInfo(from).permissions());
}

bool PathExists(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  return !path.isEmpty() && QFileInfo::exists(path);
}

bool DirectoryExists(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  return !path.isEmpty() && QFileInfo(path).isDir();
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock &&other) noexcept : fd_(other.fd_) {
  // The moved-from lock must forget the descriptor, or its destructor would close it and drop the
  // lock.
  other.fd_ = -1;
}

ExclusiveFileLock &ExclusiveFileLock::operator=(ExclusiveFileLock &&other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ExclusiveFileLock::Result ExclusiveFileLock::Acquire(const QString &nativePath) {
  // The lock held so far is given up first, even when the new one then cannot be had.
  Release();
  if (nativePath.isEmpty())
    return Result::Failed;
  // O_NOFOLLOW refuses a symbolic link as the last component. O_CLOEXEC keeps programs started
  // from here from inheriting the descriptor, which would hold the lock beyond Release.
  const int fd = ::open(QFile::encodeName(nativePath).constData(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    return Result::Failed;
  // Owned by the open file, not the process: a second open in this process is refused too.
  struct flock lock {};
  // The zeroed start and length cover the whole file however long it grows, and open-file locks
  // require the zeroed process id.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // Read before close, which may overwrite errno. These two codes mean someone else holds the
    // lock; F_OFD_SETLK reports that instead of waiting.
    const bool busy = errno == EAGAIN || errno == EACCES;
    ::close(fd);
    return busy ? Result::Busy : Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

void ExclusiveFileLock::Release() {
  if (fd_ >= 0)
    ::close(fd_);
  // Marks nothing held, so a repeated Release does not close a descriptor number reused elsewhere.
  fd_ = -1;
}

QString CurrentDirectory() {
  return QDir::currentPath();
}

bool SetCurrentDirectory(const QString &systemPath) {
  const QString path = ResolvePath(systemPath);
  // This changes the directory for the whole process, and with it what relative paths resolve to.
  return !path.isEmpty() && QDir::setCurrent(path);
}

QString InstalledDataFile(const QString &systemPath) {
  const QString local = ResolvePath(systemPath);
  if (!local.isEmpty() && QFileInfo::exists(local))
    return systemPath;
  QString name = systemPath;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Keeps only the file name; without a separator lastIndexOf gives -1 and the whole name stays.
  // "DATA\HELP.TXT" is then looked for as HELP.TXT beside the executable, in exactly that case.
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  const QString installed = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  // When neither place has the file, the path comes back as it was given.
  return QFileInfo::exists(installed) ? installed : systemPath;
}

} // namespace platform
