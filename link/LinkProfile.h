#pragma once
// What the link needs from the signed-in user's profile: the user ID, where the reply
// file, the communications file and the trace go, the packet network's log-on, and the
// merge of the host's access-method answer into the communications settings. The
// application provides it; without one the link has no user (nothing opens, no trace).

#include <QString>

namespace hostlink {

struct NetworkLogOn {
  enum class Status { Ok, Missing, TooOpen, Unreadable };
  Status status = Status::Missing;
  QString user;
  QString password;
};

class LinkProfile {
public:
  virtual ~LinkProfile() = default;
  virtual QString UserId() const = 0;
  // The reply file as a DAT path ("DAT\<id>\tmp\nspmsg"); empty for an unsafe ID.
  virtual QString ReplyFilePath() const = 0;
  // The communications file (LOG.FIL) on this system; empty for an unsafe ID.
  virtual QString CommSettingsPath() const = 0;
  // The trace file (TRACE.TXT) in diagnostic mode; empty when nothing is traced.
  virtual QString TracePath() const = 0;
  virtual NetworkLogOn LoadNetworkLogOn() const = 0;
  // The host answered the access-method request with P or S.
  virtual void MergeAccessMethod(char letter) const = 0;
  // The port (1 is COM1) used in place of the communications file's; 0 keeps the file's.
  virtual int PortNumber() const { return 0; }
};

// The profile installed by SetLinkProfile, else one with no user.
const LinkProfile &CurrentLinkProfile();
// Installs the application's profile; null goes back to none.
void SetLinkProfile(const LinkProfile *profile);

} // namespace hostlink
