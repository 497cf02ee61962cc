/*
 * Answers the link layer's questions about paths, user and network log-on by passing them to the
 * profile functions. ProfileForLine overrides the reply file and trace paths for a line with its
 * own folder, and falls back to the base class when that folder is empty.
 */
#include "app/linkprofile/ProfileForLink.h"

#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"

#include <QMutex>

namespace app {

QString ProfileForLink::UserId() const {
  return profile::CurrentUserId();
}

QString ProfileForLink::ReplyFilePath() const {
  return profile::UserSystemPath(QStringLiteral("tmp\\nspmsg"));
}

QString ProfileForLink::CommSettingsPath() const {
  return profile::UserNativePath(QStringLiteral("LOG.FIL"));
}

QString ProfileForLink::TracePath() const {
  // An empty path stands for no trace outside debug mode.
  return profile::DebugMode() ? profile::UserNativePath(QStringLiteral("TRACE.TXT")) : QString();
}

hostlink::NetworkLogOn ProfileForLink::LoadNetworkLogOn() const {
  const profile::CredentialsResult loaded = profile::LoadNetworkCredentials();
  hostlink::NetworkLogOn logOn;
  // User and password are copied whatever the status, so a caller has to look at status before
  // using them.
  logOn.user = loaded.credentials.user;
  logOn.password = loaded.credentials.password;
  switch (loaded.status) {
  case profile::CredentialsStatus::Ok:
    logOn.status = hostlink::NetworkLogOn::Status::Ok;
    break;
  case profile::CredentialsStatus::Missing:
    logOn.status = hostlink::NetworkLogOn::Status::Missing;
    break;
  case profile::CredentialsStatus::TooOpen:
    logOn.status = hostlink::NetworkLogOn::Status::TooOpen;
    break;
  // A status not listed above counts as Unreadable, so it can never pass for Ok.
  default:
    logOn.status = hostlink::NetworkLogOn::Status::Unreadable;
    break;
  }
  return logOn;
}

void ProfileForLink::MergeAccessMethod(char letter) const {
  // Lines that log on at the same time rewrite the one file in turn.
  static QMutex oneAtATime;
  // The mutex is static, so all instances share it, ProfileForLine objects included; it is held
  // until the merge returns.
  const QMutexLocker locked(&oneAtATime);
  profile::MergeCommSettingsFile(QString(QChar::fromLatin1(letter)));
}

QString ProfileForLine::ReplyFilePath() const {
  return folder_.isEmpty() ? ProfileForLink::ReplyFilePath() : folder_ + QStringLiteral("\\nspmsg");
}

QString ProfileForLine::TracePath() const {
  if (folder_.isEmpty())
    return ProfileForLink::TracePath();
  // Port 3 gives TRACE3.TXT, in the user's native directory and not in folder_.
  return profile::DebugMode() ? profile::UserNativePath(QStringLiteral("TRACE%1.TXT").arg(port_))
                              : QString();
}

void InstallProfileForLink() {
  // The link layer is handed a bare pointer; a static object keeps it valid after this returns,
  // and repeated calls pass the same address.
  static const ProfileForLink profileForLink;
  hostlink::SetLinkProfile(&profileForLink);
}

} // namespace app
