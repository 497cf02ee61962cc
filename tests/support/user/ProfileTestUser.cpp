/*
 * Carries out the test-user helpers by forwarding to the profile module, so a test changes the
 * same user id, debug flag and log-on file as the profile itself uses.
 */
#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"
#include "tests/support/TestUser.h"

#include <QFile>

// The test user through the program's own profile.
namespace testsupport {

void SignInTestUser(const QString &id) {
  profile::SetCurrentUserId(id);
}

void SetTestDebugMode(bool on) {
  profile::SetDebugMode(on);
}

bool SetUpNetworkLogOn(const QString &user, const QString &password, QString *error) {
  return profile::SaveNetworkCredentials({user, password}, error);
}

void RemoveNetworkLogOn() {
  QFile::remove(profile::NetworkCredentialsPath());
}

// Replaces the whole permission set, so group access is dropped.
void OpenNetworkLogOnToOthers() {
  QFile::setPermissions(profile::NetworkCredentialsPath(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

} // namespace testsupport
