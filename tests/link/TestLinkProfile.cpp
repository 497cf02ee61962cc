// The link's profile in the link's own tests: the user, diagnostic mode and the packet
// network's log-on held in memory, the user's files in the DAT tree of the current
// directory. Nothing of the program's profile is involved.
#include "link/LinkProfile.h"
#include "platform/Paths.h"
#include "tests/support/TestRun.h"
#include "tests/support/TestUser.h"

#include <QFile>
#include <QList>

namespace testsupport {

namespace {

class MemoryLinkProfile : public hostlink::LinkProfile {
public:
  QString UserId() const override { return userId; }
  QString ReplyFilePath() const override { return UserPath(QStringLiteral("tmp\\nspmsg")); }
  QString CommSettingsPath() const override {
    return platform::ResolvePath(UserPath(QStringLiteral("LOG.FIL")));
  }
  QString TracePath() const override {
    return debugMode ? platform::ResolvePath(UserPath(QStringLiteral("TRACE.TXT"))) : QString();
  }
  hostlink::NetworkLogOn LoadNetworkLogOn() const override { return logOn; }
  // The method becomes the third line of a well-formed LOG.FIL, as the program's merge
  // leaves it, so that the next call reads it.
  void MergeAccessMethod(char letter) const override {
    QFile file(CommSettingsPath());
    if (!file.open(QIODevice::ReadWrite))
      return;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 3)
      return;
    lines[2] = QByteArray(1, letter) + '\r';
    file.resize(0);
    file.write(lines.join('\n'));
  }

  QString userId;
  bool debugMode = false;
  hostlink::NetworkLogOn logOn;

private:
  QString UserPath(const QString &relative) const {
    return QStringLiteral("DAT\\") + userId + QLatin1Char('\\') + relative;
  }
};

MemoryLinkProfile &Profile() {
  static MemoryLinkProfile profile;
  return profile;
}

} // namespace

void SignInTestUser(const QString &id) {
  MemoryLinkProfile &profile = Profile();
  profile.userId = id;
  profile.logOn = {};
}

void SetTestDebugMode(bool on) {
  Profile().debugMode = on;
}

bool SetUpNetworkLogOn(const QString &user, const QString &password, QString *) {
  Profile().logOn = {hostlink::NetworkLogOn::Status::Ok, user, password};
  return true;
}

void RemoveNetworkLogOn() {
  Profile().logOn = {};
}

void OpenNetworkLogOnToOthers() {
  Profile().logOn.status = hostlink::NetworkLogOn::Status::TooOpen;
}

} // namespace testsupport

// The link's tests: every link sees the profile above.
int main(int argc, char **argv) {
  return testsupport::RunAllTests(argc, argv,
                                  [] { hostlink::SetLinkProfile(&testsupport::Profile()); });
}
