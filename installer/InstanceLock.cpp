#include "installer/InstanceLock.h"

#include <QDir>

#include <unistd.h>

namespace installer {

QString InstanceLock::DefaultPath() {
  return QDir::tempPath() + QStringLiteral("/velantra-install-%1.lock").arg(::getuid());
}

InstanceLock::InstanceLock(const QString &path) : lock_(std::make_unique<QLockFile>(path)) {}

bool InstanceLock::Acquire() {
  if (!held_)
    held_ = lock_->tryLock(0);
  return held_;
}

} // namespace installer
