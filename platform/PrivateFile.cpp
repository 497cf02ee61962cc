#include "platform/PrivateFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PrivateFileRead ReadOwnerOnlyFile(const QString &nativePath, qint64 maxBytes) {
  PrivateFileRead result;
  // Open first, then look at the mode of what was opened: nothing can be swapped in between.
  // Without waiting: a pipe in its place would block until someone writes to it.
  const int fd =
      ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.status =
        errno == ENOENT ? PrivateFileRead::Status::Missing : PrivateFileRead::Status::Unreadable;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.status = PrivateFileRead::Status::Unreadable;
    return result;
  }
  if ((info.st_mode & 077) != 0 || info.st_uid != ::geteuid()) {
    ::close(fd);
    result.status = PrivateFileRead::Status::TooOpen;
    return result;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    result.status = PrivateFileRead::Status::Unreadable;
    return result;
  }
  result.data = file.read(maxBytes);
  result.status = PrivateFileRead::Status::Ok;
  return result;
}

} // namespace platform
