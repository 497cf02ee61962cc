#include "app/CloseSequence.h"

#include "platform/Paths.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"

#include <QSet>

namespace app {

int DeleteScratchFiles(const QString &userId) {
  // The ID comes from a file: only a plain ID may name a directory to empty.
  if (!profile::IsValidUserId(userId))
    return 0;
  const unsigned allAttributes = platform::kReadOnly | platform::kHidden | platform::kSystem |
                                 platform::kDirectory | platform::kArchive;
  const QString scratch = QStringLiteral("DAT\\%1\\TMP\\").arg(userId);
  QSet<QString> done;
  int deleted = 0;
  for (const char *pattern : {"*", "*.*"}) {
    for (const platform::DirEntry &entry :
         platform::FindFiles(scratch + QLatin1String(pattern), allAttributes)) {
      if (entry.IsDirectory() || done.contains(entry.name))
        continue;
      done.insert(entry.name);
      if (platform::DeleteFile(scratch + entry.name))
        ++deleted;
    }
  }
  return deleted;
}

void ReleaseUserAtClose() {
  // Files of an ID that another copy has signed in with are that copy's.
  if (profile::SignInCancelled() || profile::SignedInElsewhere(profile::CurrentUserId()))
    return;
  profile::UserProfile record;
  // A record that could not be read is never written back: that would wipe what it holds.
  if (!record.WasRead())
    return;
  record.SetInUse(0);
  record.Save();
  if (!profile::SignedInElsewhere(record.UserId()))
    DeleteScratchFiles(record.UserId());
}

} // namespace app
