/*
 * Takes a non-blocking flock on a per-user file and keeps the descriptor open, because the lock
 * lasts only as long as that.
 */
#include "installer/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace installer {

QString InstanceLock::DefaultPath() {
  return QDir::tempPath() + QStringLiteral("/velantra-install-%1.lock").arg(::getuid());
}

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0)
    ::close(fd_); // releases the lock
}

bool InstanceLock::Acquire() {
  if (fd_ >= 0)
    return true;
  // O_CLOEXEC keeps a started program from inheriting the descriptor, which could hold the lock
  // beyond this object.
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

} // namespace installer
