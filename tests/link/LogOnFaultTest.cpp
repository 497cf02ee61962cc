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
    if (!c.withNetworkLogOn)
      testsupport::RemoveNetworkLogOn();
    RecordingLink link;
    int status = -1;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), LinkCode::HostError);
    EXPECT_EQ(link.ErrorText(LinkCode::HostError), c.text);
    EXPECT_EQ(link.Cause(), c.cause);
    // Each of these is mended in Network Log-on, so the error box offers to open it.
    EXPECT_TRUE(link.CallsForNetworkLogOn(LinkCode::HostError));
    // One call at most, and nothing typed into it once it was refused.
    const QByteArray log = sim.Log().mid(logStart);
    EXPECT_LE(log.count("dialling"), 1) << log.constData();
    EXPECT_EQ(log.count("PAD connect:"), c.withNetworkLogOn ? 1 : 0);
    ASSERT_TRUE(PrepareSimulatorUser(tree));
  }
}

} // namespace

namespace {

// A network serial server on an adapter without a carrier-detect line reports the carrier
// off for good: the request ends at the first call, naming the setting for such lines, and
// with that setting the same line works.
TEST_F(HostSimTest, CarrierThatNeverComesOnNamesTheIgnoreCarrierSetting) {
  Start({QStringLiteral("--carrier-line-off")}, Comm("S"));
  RecordingLink link;
  int status = -1;
  int length = 0;
  EXPECT_EQ(link.NSPsend("PT22", Pt22(kDelivered), &status, &length), LinkCode::HostError);
  EXPECT_EQ(link.Cause(), LinkCause::NoCarrierLine);
  const QString text = link.ErrorText(LinkCode::HostError);
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("The modem said CONNECT, but the port's carrier-detect line stayed off.\n")))
      << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("set COM1.ignore-carrier=1 in [ports] of ")))
      << qPrintable(text);
  EXPECT_EQ(sim.Log().count("dialling"), 1);

  link.HangUp();
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() +
                                      "\nCOM1.ignore-carrier=1\n"));
  QByteArray reply;
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  EXPECT_TRUE(reply.contains("DELIVERED"));
}

} // namespace
