#pragma once
// The packet network's log-on (user and password) for access method S. It is a setting of
// the installation kept out of the shared DAT tree: one file per system user at
// $QRB_NETWORK_LOGON, else $XDG_CONFIG_HOME/velantra/network-logon (~/.config when unset),
// mode 0600. A file that others may read is refused, as ssh refuses an open key. The
// password is never logged or shown; MaskSecret gives the form the trace may show.
#include "platform/SecretMask.h"

#include <QString>

namespace profile {

struct NetworkCredentials {
  QString user;     // up to 8 letters and digits
  QString password; // up to 6 letters and digits
};

enum class CredentialsStatus {
  Ok,
  Missing,    // no file yet
  TooOpen,    // group or others may read or write it
  Unreadable, // cannot be opened or read
  Malformed,  // no user or password in it
};

struct CredentialsResult {
  CredentialsStatus status = CredentialsStatus::Missing;
  NetworkCredentials credentials;
  QString message; // what to tell the user when status is not Ok
};

// Path of the credentials file (it need not exist).
QString NetworkCredentialsPath();

// Reads the credentials; refuses a file that group or others can access.
CredentialsResult LoadNetworkCredentials();

// Replaces the file (mode 0600 from its first byte; a link at the path is replaced, never
// followed). Missing directories are made 0700; existing ones keep their mode. False with
// *error set on failure.
bool SaveNetworkCredentials(const NetworkCredentials &credentials, QString *error = nullptr);

// True when text is 1 to maxLength ASCII letters or digits.
bool IsValidNetworkField(const QString &text, int maxLength);

// One asterisk per character.
inline QString MaskSecret(const QString &secret) {
  return platform::MaskSecret<QString>(secret, secret);
}

} // namespace profile
