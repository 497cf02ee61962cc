#pragma once
// The signed-in user that the links of a test see, set up the same way whichever profile
// the test program's links use: the program's own (the user's DAT tree and the network
// log-on file, tests/support/user) or, in the link's own tests, a small one held in memory
// (tests/link). The user's files lie in the DAT tree of the current directory.
#include <QString>

namespace testsupport {

// The user id; a fresh user: no network log-on set up yet.
void SignInTestUser(const QString &id);
// Diagnostic mode: the links trace to the user's TRACE.TXT.
void SetTestDebugMode(bool on);
// The packet network's log-on, set up; false (*error saying why) when it cannot be.
bool SetUpNetworkLogOn(const QString &user, const QString &password, QString *error = nullptr);
// The log-on not set up at all.
void RemoveNetworkLogOn();
// The log-on set up, but readable by others: refused, as an open key is.
void OpenNetworkLogOnToOthers();

} // namespace testsupport
