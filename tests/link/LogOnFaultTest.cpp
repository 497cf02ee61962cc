// Calls that fail before the host is reached say what happened first: the busy or silent
// number before the fall-back that could not run, and the packet network's own refusal.
#include "tests/link/HostSimFixture.h"

#include <QFile>

namespace {

struct LogOnFault {
  const char *name;
  QStringList faults;
  QByteArray access;
  bool withNetworkLogOn;
  QString text; // the whole message of code 31
  LinkCause cause;
};

TEST_F(HostSimTest, FailedCallsNameWhatHappenedFirst) {
  const QString notSetUp = QStringLiteral(
      "Packet network log-on not set up: see Communications Settings, Network Log-on");
  const LogOnFault cases[] = {
      {"busy primary, no network log-on",
       {QStringLiteral("--dial"), QStringLiteral("5551212=busy")},
       "P",
       false,
       QStringLiteral("The primary number was busy.\nThe packet network could not be tried "
                      "instead: ") +
           notSetUp,
       LinkCause::NetworkLogOnNotSetUp},
      {"no answer at the primary, no network log-on",
       {QStringLiteral("--dial"), QStringLiteral("5551212=no-carrier")},
       "P",
       false,
       QStringLiteral("No answer at 5551212.\nThe packet network could not be tried instead: ") +
           notSetUp,
       LinkCause::NetworkLogOnNotSetUp},
      {"network chosen first, no network log-on",
       {},
       "S",
       false,
       notSetUp,
       LinkCause::NetworkLogOnNotSetUp},
      {"the network refuses the password",
       {QStringLiteral("--network-password"), QStringLiteral("OTHER9")},
       "S",
       true,
       QStringLiteral("The packet network refused the user or password (CLR NA).\nCheck them in "
                      "Communications Settings, Network Log-on."),
       LinkCause::NetworkLogOnRefused},
  };
  for (const LogOnFault &c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    sim.Stop();
    const qsizetype logStart = sim.Log().size();
    Start(c.faults, Comm(c.access));
    if (!c.withNetworkLogOn) {
      ASSERT_TRUE(QFile::remove(tree.Path(QStringLiteral("logon/net"))));
    }
    RecordingLink link;
    int status = -1;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), LinkCode::HostError);
    EXPECT_EQ(link.ErrorText(LinkCode::HostError), c.text);
    EXPECT_EQ(link.Cause(), c.cause);
    // One call at most, and nothing typed into it once it was refused.
    const QByteArray log = sim.Log().mid(logStart);
    EXPECT_LE(log.count("dialling"), 1) << log.constData();
    EXPECT_EQ(log.count("PAD connect:"), c.withNetworkLogOn ? 1 : 0);
    ASSERT_TRUE(PrepareSimulatorUser(tree));
  }
}

} // namespace
