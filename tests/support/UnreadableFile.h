#pragma once
// Makes a file unreadable for the length of a test, as a damaged disk or a wrong owner
// would: its mode becomes 0, and when the test runs as root the calling thread also sets
// aside the capabilities that let root read any file. Both come back on destruction.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class UnreadableFile {
public:
  explicit UnreadableFile(const QString &path) : path_(QFile::encodeName(path)) {
    struct stat info {};
    if (::stat(path_.constData(), &info) != 0 || ::chmod(path_.constData(), 0) != 0)
      return;
    mode_ = info.st_mode & 07777;
    changedMode_ = true;
    if (::geteuid() == 0 && ::syscall(SYS_capget, &header_, saved_) == 0) {
      __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
      reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      droppedCapabilities_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
  }
  ~UnreadableFile() {
    if (droppedCapabilities_)
      ::syscall(SYS_capset, &header_, saved_);
    if (changedMode_)
      ::chmod(path_.constData(), mode_);
  }
  UnreadableFile(const UnreadableFile &) = delete;
  UnreadableFile &operator=(const UnreadableFile &) = delete;

  // True when the file can no longer be opened for reading by this thread.
  bool IsActive() const {
    if (!changedMode_)
      return false;
    const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
      ::close(fd);
    return fd < 0;
  }

private:
  QByteArray path_;
  mode_t mode_ = 0;
  bool changedMode_ = false;
  bool droppedCapabilities_ = false;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

} // namespace testsupport
