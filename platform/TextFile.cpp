#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QByteArray StripLineEnd(const QByteArray &line) {
  if (line.endsWith("\r\n"))
    return line.chopped(2);
  if (line.endsWith('\n') || line.endsWith('\r'))
    return line.chopped(1);
  return line;
}

QList<QByteArray> SplitLines(const QByteArray &text, qsizetype maxLines) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < text.size() && (maxLines < 0 || lines.size() < maxLines)) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
      end = text.size();
    QByteArray line = text.mid(start, end - start);
    if (line.endsWith('\r'))
      line.chop(1);
    lines.append(line);
    start = end + 1;
  }
  return lines;
}

namespace {

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a regular file for reading without ever waiting (a pipe would block until someone
// writes to it); -1 with the status and reason otherwise. A pipe or a device (/dev/zero)
// has no end to read to and is refused.
int OpenRegularFile(const QString &nativePath, FileRead::Status *status, QString *error) {
  const int fd =
      ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    *status = missing ? FileRead::Status::Missing : FileRead::Status::Failed;
    *error = missing ? QString() : SystemReason(errno);
    return -1;
  }
  struct stat info {};
  const bool statted = ::fstat(fd, &info) == 0;
  if (statted && S_ISREG(info.st_mode))
    return fd;
  *status = FileRead::Status::Failed;
  *error = !statted                ? SystemReason(errno)
           : S_ISDIR(info.st_mode) ? SystemReason(EISDIR)
                                   : QStringLiteral("Not a regular file");
  ::close(fd);
  return -1;
}

// Reads into buffer, at most size bytes; what read() returns, retried on EINTR.
ssize_t ReadSome(int fd, char *buffer, qint64 size) {
  ssize_t got;
  do
    got = ::read(fd, buffer, static_cast<size_t>(size));
  while (got < 0 && errno == EINTR);
  return got;
}

} // namespace

FileRead ReadFileChecked(const QString &nativePath, qint64 maxBytes) {
  FileRead result;
  if (nativePath.isEmpty())
    return result;
  if (nativePath.startsWith(QLatin1Char(':'))) { // built into the program
    QFile resource(nativePath);
    if (resource.open(QIODevice::ReadOnly)) {
      result.status = FileRead::Status::Ok;
      result.data = resource.read(maxBytes);
    }
    return result;
  }
  const int fd = OpenRegularFile(nativePath, &result.status, &result.error);
  if (fd < 0)
    return result;
  // Read in chunks: the bound may be far above the file's size (and /proc reports none).
  QByteArray data;
  char chunk[1 << 16];
  while (data.size() < maxBytes) {
    const ssize_t got =
        ReadSome(fd, chunk, std::min<qint64>(qint64(sizeof chunk), maxBytes - data.size()));
    if (got < 0) {
      result.status = FileRead::Status::Failed;
      result.error = SystemReason(errno);
      ::close(fd);
      return result;
    }
    if (got == 0)
      break;
    data.append(chunk, got);
  }
  ::close(fd);
  result.status = FileRead::Status::Ok;
  result.data = data;
  return result;
}

LinesRead VisitLines(const QString &nativePath, qsizetype maxLineBytes, qint64 maxBytes,
                     const std::function<bool(const QByteArray &line)> &visit) {
  LinesRead result;
  if (nativePath.isEmpty())
    return result;
  const int fd = OpenRegularFile(nativePath, &result.status, &result.error);
  if (fd < 0)
    return result;
  result.status = FileRead::Status::Ok;
  QByteArray line; // up to maxLineBytes plus a CR that may end it
  bool going = true;
  auto endLine = [&] {
    if (line.endsWith('\r'))
      line.chop(1);
    line.truncate(maxLineBytes);
    going = visit(line);
    line.clear();
  };
  qint64 seen = 0;
  char chunk[1 << 14];
  while (going) {
    // One byte beyond the bound tells a file that ends there from one that goes on.
    const ssize_t got =
        ReadSome(fd, chunk, std::min<qint64>(qint64(sizeof chunk), maxBytes + 1 - seen));
    if (got < 0) {
      result.status = FileRead::Status::Failed;
      result.error = SystemReason(errno);
      break;
    }
    if (got == 0) {
      if (!line.isEmpty())
        endLine();
      break;
    }
    const qint64 usable = std::min<qint64>(got, maxBytes - seen);
    seen += got;
    for (qint64 i = 0; i < usable && going; ++i) {
      if (chunk[i] == '\n')
        endLine();
      else if (line.size() <= maxLineBytes)
        line.append(chunk[i]);
    }
    if (seen > maxBytes) {
      result.cut = going;
      break;
    }
  }
  ::close(fd);
  return result;
}

std::optional<QByteArray> ReadWholeFile(const QString &nativePath, qint64 maxBytes) {
  FileRead read = ReadFileChecked(nativePath, maxBytes);
  if (read.status != FileRead::Status::Ok)
    return std::nullopt;
  return read.data;
}

std::optional<QList<QByteArray>> ReadTextLines(const QString &nativePath, qsizetype maxLines) {
  const std::optional<QByteArray> data = ReadWholeFile(nativePath);
  if (!data)
    return std::nullopt;
  return SplitLines(*data, maxLines);
}

QByteArray JoinCrLf(const QList<QByteArray> &lines) {
  QByteArray text;
  for (const QByteArray &line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

// A save's temporary: ".<name>.save-<8 random letters and digits>", next to the file. The
// writer holds a lock on it from creation to rename, which tells a running save from one
// that was interrupted.
constexpr char kTemporaryMark[] = ".save-";
constexpr int kTemporaryRandomLength = 8;

QString TemporaryName(const QString &fileName) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QString name = QLatin1Char('.') + fileName + QLatin1String(kTemporaryMark);
  for (int i = 0; i < kTemporaryRandomLength; ++i)
    name += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
  return name;
}

// A lock over the whole file, owned by the open file (not the process), so it ends when
// the writer's descriptor is closed or the writer dies. False when another holds one.
bool LockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriteAll(int fd, const QByteArray &data) {
  const char *next = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    next += written;
    left -= written;
  }
  return true;
}

void SyncDirectory(const QByteArray &dir) {
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

bool WriteFileAtomically(const QString &nativePath, const QByteArray &data, FileAccess access) {
  if (nativePath.isEmpty())
    return false;
  const QByteArray target = QFile::encodeName(nativePath);
  // Look at the entry itself, never through a link.
  struct stat existing {};
  const bool exists = ::lstat(target.constData(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return false;
  const QFileInfo info(nativePath);
  const QByteArray dir = QFile::encodeName(info.absolutePath());

  int fd = -1;
  QByteArray temporary;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = dir + '/' + QFile::encodeName(TemporaryName(info.fileName()));
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                access == FileAccess::Private ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST)
      return false;
  }
  if (fd < 0)
    return false;
  LockWholeFile(fd, F_WRLCK); // where locks are not supported the save goes on without
  bool ok = true;
  if (access == FileAccess::Private)
    ok = ::fchmod(fd, 0600) == 0; // exactly 0600 whatever the umask, before any byte
  else if (exists && S_ISREG(existing.st_mode))
    ::fchmod(fd, existing.st_mode & 0777);
  ok = ok && WriteAll(fd, data) && ::fsync(fd) == 0;
  // rename() replaces the entry at the path, a link included; the lock is held until then.
  ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
  if (!ok)
    ::unlink(temporary.constData());
  ::close(fd);
  if (ok)
    SyncDirectory(dir); // make the rename itself durable
  return ok;
}

bool IsSaveTemporary(const QString &fileName) {
  const qsizetype mark = fileName.lastIndexOf(QLatin1String(kTemporaryMark));
  if (!fileName.startsWith(QLatin1Char('.')) || mark < 2 ||
      fileName.size() - mark - static_cast<qsizetype>(std::strlen(kTemporaryMark)) !=
          kTemporaryRandomLength)
    return false;
  return std::all_of(fileName.end() - kTemporaryRandomLength, fileName.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
  });
}

int RemoveStaleSaveTemporaries(const QString &nativeDir) {
  int removed = 0;
  const QStringList names =
      QDir(nativeDir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString &name : names) {
    if (!IsSaveTemporary(name))
      continue;
    const QByteArray path = QFile::encodeName(nativeDir + QLatin1Char('/') + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat info {};
    // A lock that can be had means its writer is gone; a running save keeps its own.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockWholeFile(fd, F_RDLCK) &&
        ::unlink(path.constData()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

bool AppendToFile(const QString &nativePath, const QByteArray &data, QString *reason) {
  auto fail = [reason](int error) {
    if (reason)
      *reason = QString::fromLocal8Bit(std::strerror(error));
    return false;
  };
  if (nativePath.isEmpty())
    return fail(ENOENT);
  // Never through a link (O_NOFOLLOW) and never waiting on a pipe (O_NONBLOCK).
  const int fd = ::open(QFile::encodeName(nativePath).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return fail(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(EINVAL);
  }
  // A write that fails part-way is cut back, so what was stored before stays whole.
  const off_t before = info.st_size;
  if (!WriteAll(fd, data)) {
    const int error = errno != 0 ? errno : EIO;
    if (::ftruncate(fd, before) != 0) {
      // nothing more to do: the reason below is the write's
    }
    ::close(fd);
    return fail(error);
  }
  return ::close(fd) == 0 || fail(errno);
}

} // namespace platform
