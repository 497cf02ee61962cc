#pragma once
// Keeps a second copy of the installer from running: a lock file per user in the
// temporary directory, held while the installer runs. A lock left by a copy that ended
// without releasing it is recognised as stale and taken over.
#include <QLockFile>
#include <QString>

#include <memory>

namespace installer {

class InstanceLock {
public:
  // The lock file every copy of the installer of this user uses.
  static QString DefaultPath();

  explicit InstanceLock(const QString &path = DefaultPath());
  // True when this object now holds the lock (or held it already).
  bool Acquire();
  bool Held() const { return held_; }

private:
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

} // namespace installer
