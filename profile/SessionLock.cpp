/*
 * Guards a user ID with an exclusive lock on a file in that user's directory. One process-wide
 * lock serves the signed-in user, and a short-lived second one finds out whether another copy
 * holds an ID.
 */
#include "profile/SessionLock.h"

#include "profile/ProfileStore.h"

namespace profile {

namespace {

QString LockPath(const QString &id) {
  if (!IsValidUserId(id) || !UserDirectoryExists(id))
    return QString();
  // Upper-casing gives "n1234567" and "N1234567" the same lock file.
  return platform::ResolvePath(QStringLiteral("DAT\\%1\\session.lck").arg(id.toUpper()));
}

} // namespace

SessionLockResult SessionLock::Acquire(const QString &id) {
  if (IsHeld() && SameUserId(id, id_))
    return SessionLockResult::Held;
  // Locking into a local first means a Busy or Failed result returns before lock_ and id_ are
  // touched.
  platform::ExclusiveFileLock next;
  switch (next.Acquire(LockPath(id))) {
  case platform::ExclusiveFileLock::Result::Held:
    break;
  case platform::ExclusiveFileLock::Result::Busy:
    return SessionLockResult::SignedInElsewhere;
  case platform::ExclusiveFileLock::Result::Failed:
    return SessionLockResult::NotPossible;
  }
  lock_ = std::move(next);
  id_ = id.toUpper();
  return SessionLockResult::Held;
}

void SessionLock::Release() {
  lock_.Release();
  id_.clear();
}

SessionLock &SignedInLock() {
  static SessionLock lock;
  return lock;
}

bool SignedInElsewhere(const QString &id) {
  if (SameUserId(SignedInLock().UserId(), id))
    return false;
  SessionLock probe;
  // NotPossible also yields false, so false does not prove that the lock could be taken.
  return probe.Acquire(id) == SessionLockResult::SignedInElsewhere;
}

QString SignedInElsewhereText(const QString &id) {
  return QStringLiteral("User ID %1 is signed in by another copy of Velantra.\nClose that copy "
                        "first, or use another ID.")
      .arg(id.toUpper());
}

} // namespace profile
