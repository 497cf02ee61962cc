#pragma once
// Paths as the system writes them: backslashes (or slashes), any case, relative to the
// current directory, optionally with a drive letter ("C:\QRB\DAT") that the system
// profile's [drives] section maps onto a directory. Existing components are matched
// case-insensitively (an exact match wins); missing ones keep the case written.
#include <QDateTime>
#include <QList>
#include <QString>

namespace platform {

// Native path for a system path; empty when the drive letter is unknown or the path is empty.
QString ResolvePath(const QString &systemPath);

// DOS file attributes. Normal files are always found; Hidden, System and Directory add
// those entries to a search.
enum Attribute : unsigned {
  kNormal = 0x00,
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kDirectory = 0x10,
  kArchive = 0x20,
};

// One entry found by a directory search.
struct DirEntry {
  QString name;          // as stored on disk
  unsigned attributes{}; // Attribute bits
  qint64 size = 0;
  QDateTime modified;
  bool IsDirectory() const { return (attributes & kDirectory) != 0; }
};

// True when name matches a DOS wildcard pattern: '*' any run, '?' any one character, case
// ignored; a pattern ending in '.' matches only names without an extension, "*.*" all.
bool MatchesWildcard(const QString &pattern, const QString &name);

// Entries of the directory named by the pattern's path part whose names match its last
// component ("DAT\n*."), filtered by attributes; sorted by name, "." and ".." left out.
QList<DirEntry> FindFiles(const QString &systemPattern, unsigned attributes = kNormal);

// Creates one directory (its parent must exist); true when it exists afterwards as a directory.
bool MakeDirectory(const QString &systemPath);
// Removes an empty directory.
bool RemoveDirectory(const QString &systemPath);
// Deletes a file (never a directory).
bool DeleteFile(const QString &systemPath);
// Renames a file; fails when the target exists.
bool RenameFile(const QString &fromSystemPath, const QString &toSystemPath);
// Copies a file over any existing target (replaced atomically, permissions kept from the source).
bool CopyFile(const QString &fromSystemPath, const QString &toSystemPath);
// True when the path names an existing file or directory.
bool PathExists(const QString &systemPath);
// True when the path names an existing directory.
bool DirectoryExists(const QString &systemPath);

// An exclusive lock on a file, which is created when missing (a link at the path is never
// followed). It is held until Release or destruction, and the system drops it when the
// process ends, however it ends, so a lock is never left behind by a crash. Two objects
// never hold the same file, even in one process.
class ExclusiveFileLock {
public:
  enum class Result {
    Held,   // this object holds the lock
    Busy,   // another holds it
    Failed, // the file cannot be opened or the file system has no locks
  };
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock() { Release(); }
  ExclusiveFileLock(ExclusiveFileLock &&other) noexcept;
  ExclusiveFileLock &operator=(ExclusiveFileLock &&other) noexcept;
  ExclusiveFileLock(const ExclusiveFileLock &) = delete;
  ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

  // Takes the lock of the file at nativePath, after releasing any lock this object held.
  Result Acquire(const QString &nativePath);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// A data file the installation may hold (a system path such as "DAT\\SERVCODE.TBL"), else
// the one installed beside the program under its file name: the path to read it from.
QString InstalledDataFile(const QString &systemPath);

// The current directory (native).
QString CurrentDirectory();
// Changes the current directory; false (and unchanged) when it fails.
bool SetCurrentDirectory(const QString &systemPath);

} // namespace platform
