#pragma once
// One copy of the program per signed-in user ID. A copy holds the lock of its user from
// sign-in to close, on "DAT\<id>\session.lck"; a second copy for the same ID is refused
// before it reads or writes anything of that user. The InUse flag stays as the shared,
// advisory mark that older copies see; the lock cannot be left behind by a crash.
#include "platform/Paths.h"

#include <QString>

namespace profile {

enum class SessionLockResult {
  Held,              // this object holds the ID's lock
  SignedInElsewhere, // another copy holds it
  NotPossible,       // the directory has no lock file and none can be made, or no locks
};

class SessionLock {
public:
  // Takes the lock of id. On success a lock held before for another ID is released; on
  // failure it is kept. Taking the ID this object already holds succeeds at once.
  SessionLockResult Acquire(const QString &id);
  void Release();
  bool IsHeld() const { return lock_.IsHeld(); }
  // The ID whose lock is held; empty when none is.
  QString UserId() const { return IsHeld() ? id_ : QString(); }

private:
  platform::ExclusiveFileLock lock_;
  QString id_;
};

// The lock of the signed-in user, held as long as the program runs.
SessionLock &SignedInLock();

// True when another copy holds the lock of id (this copy's own lock does not count).
bool SignedInElsewhere(const QString &id);

// What the user is told when id is signed in by another copy.
QString SignedInElsewhereText(const QString &id);

} // namespace profile
