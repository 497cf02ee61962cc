#pragma once
// Secrets kept in files of their own (the packet network's log-on, the history server's
// password) are read only when nobody but their owner can get at them, as ssh and libpq
// insist: the file that is actually opened (a link's target) must be a regular file of
// the effective user with no group or other permission bits.
#include <QByteArray>
#include <QString>

namespace platform {

struct PrivateFileRead {
  enum class Status {
    Ok,
    Missing,    // no such file
    TooOpen,    // group or others may read or write it, or another user owns it
    Unreadable, // cannot be opened or read, or is no regular file
  };
  Status status = Status::Missing;
  QByteArray data; // at most maxBytes, when Ok
};

PrivateFileRead ReadOwnerOnlyFile(const QString &nativePath, qint64 maxBytes = 4096);

} // namespace platform
