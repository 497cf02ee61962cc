#pragma once
// Keeps a second copy of the installer from running: an exclusive lock on a file per user
// in the temporary directory, held while the installer runs. The system drops the lock
// when its holder ends, however it ends, so no stale lock is ever left behind.
#include <QString>

namespace installer {

class InstanceLock {
public:
  // The lock file every copy of the installer of this user uses.
  static QString DefaultPath();

  explicit InstanceLock(QString path = DefaultPath());
  ~InstanceLock();
  InstanceLock(const InstanceLock &) = delete;
  InstanceLock &operator=(const InstanceLock &) = delete;

  // True when this object now holds the lock (or held it already).
  bool Acquire();
  bool Held() const { return fd_ >= 0; }

private:
  QString path_;
  int fd_ = -1;
};

} // namespace installer
