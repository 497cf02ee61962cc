// The kit's own ports against small fake servers and pseudo-terminals: what arrived
// during a pause is drained, a flood is held back, a device or server that goes away is a
// lost line, raw servers pass bytes as they are, the per-port settings take effect, and a
// port that cannot open says which device and why.
#include "link/KitPorts.h"
#include "link/transfer/FdPort.h"
#include "platform/SystemProfile.h"
#include "tests/link/HostSimProcess.h"
#include "tests/link/SimulatorUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Simulator tests run a hundred times faster unless told otherwise.
const bool kScaled = [] {
  if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
    qputenv("QRB_TIME_SCALE", "0.01");
  return true;
}();

// One TCP connection served by a script on its own thread, with plain blocking sockets.
// As an RFC 2217 server it first confirms the speed, so the client does not wait for it.
class FakeServer {
public:
  using Script = std::function<void(int fd)>;
  explicit FakeServer(Script script, bool rfc2217 = false) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listen_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listen_, 1);
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, script = std::move(script), rfc2217] {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0)
        return;
      if (rfc2217) {
        const unsigned char speedAnswer[] = {255, 250, 44, 101, 0, 0, 9, 96, 255, 240};
        ::send(fd, speedAnswer, sizeof speedAnswer, MSG_NOSIGNAL);
      }
      script(fd);
      ::close(fd);
    });
  }
  ~FakeServer() {
    Join();
    ::close(listen_);
  }
  // Waits for the script to end (after the client closed): what it recorded is then safe to read.
  void Join() {
    ::shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable())
      thread_.join();
  }
  QString Target(const char *scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port_);
  }

private:
  int listen_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
};

bool SendAll(int fd, const QByteArray &bytes) {
  return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Reads until `count` bytes came (or the peer went); what was read.
QByteArray ReceiveSome(int fd, qsizetype count) {
  QByteArray got;
  char buffer[4096];
  while (got.size() < count) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      break;
    got.append(buffer, n);
  }
  return got;
}

// Reads what the port hands out until count bytes or the time is up, pumping events as
// the link's waits do.
QByteArray ReadFromPort(hostlink::CommPort &port, qsizetype count, int timeoutMs = 3000) {
  QByteArray got;
  QElapsedTimer timer;
  timer.start();
  while (got.size() < count && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents();
    const int c = port.ReadChar();
    if (c >= 0)
      got.append(char(c));
    else
      port.WaitForInput(5);
  }
  return got;
}

// Waits (pumping, as the link does) until the port reads its carrier as off.
bool CarrierGoesOff(hostlink::CommPort &port, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents();
    port.ReadChar();
    if (!port.Carrier())
      return true;
    port.WaitForInput(5);
  }
  return false;
}

// A pseudo-terminal whose master side the test holds: "fd" speaks for the other end.
struct Terminal {
  Terminal() { master = hostlink::OpenRawPseudoTerminal(path); }
  ~Terminal() { CloseMaster(); }
  void CloseMaster() {
    if (master >= 0)
      ::close(master);
    master = -1;
  }
  bool Write(const QByteArray &bytes) const {
    return ::write(master, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
  }
  int master = -1;
  std::string path;
};

TEST(KitPorts, DrainDiscardsWhatArrivedWhileTheCallerPaused) {
  // The tail of a line arrives while the link sleeps in a fixed pause; the next answer
  // must be read on its own.
  for (const char *scheme : {"rfc2217", "tcp"}) {
    SCOPED_TRACE(scheme);
    FakeServer server(
        [](int fd) {
          SendAll(fd, "\r\nDOZ READY\r\n");
          // The request that follows the drain gets the real answer.
          for (QByteArray in; !in.contains('?');) {
            const QByteArray more = ReceiveSome(fd, 1);
            if (more.isEmpty())
              return;
            in += more;
          }
          SendAll(fd, "fresh");
          ReceiveSome(fd, 1);
        },
        QLatin1String(scheme) == QLatin1String("rfc2217"));
    auto port = hostlink::OpenPortTarget(server.Target(scheme), 2400, hostlink::PortSettings{});
    ASSERT_GE(port->Status(), 0) << port->ErrorText();
    EXPECT_EQ(ReadFromPort(*port, 5), QByteArray("\r\nDOZ"));
    QThread::msleep(150); // a pause: no events, nothing read
    port->DrainInput();
    ASSERT_EQ(port->WriteChar('?', 500), 0);
    EXPECT_EQ(ReadFromPort(*port, 5), QByteArray("fresh"));
    port->Close();
  }

  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  auto port = hostlink::OpenPortTarget(QString::fromStdString(terminal.path), 2400, {});
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  ASSERT_TRUE(terminal.Write("\r\nDOZ READY\r\n"));
  EXPECT_EQ(ReadFromPort(*port, 5), QByteArray("\r\nDOZ"));
  QThread::msleep(150);
  port->DrainInput();
  ASSERT_TRUE(terminal.Write("fresh"));
  EXPECT_EQ(ReadFromPort(*port, 5), QByteArray("fresh"));
}

TEST(KitPorts, AFloodIsHeldBackAtTheSocket) {
  // A server that sends as fast as it can for a second, while the client waits as the
  // link does (events pumped, one character a turn): the port takes a bounded amount and
  // the system's flow control stops the server.
  for (const char *scheme : {"rfc2217", "tcp"}) {
    SCOPED_TRACE(scheme);
    std::atomic<long long> sent{0};
    std::atomic<bool> stop{false};
    FakeServer server(
        [&](int fd) {
          ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
          const QByteArray junk(64 * 1024, 'x');
          while (!stop) {
            const ssize_t n = ::send(fd, junk.constData(), std::size_t(junk.size()), MSG_NOSIGNAL);
            if (n > 0)
              sent += n;
            else if (errno == EAGAIN)
              QThread::usleep(500);
            else
              return;
          }
        },
        QLatin1String(scheme) == QLatin1String("rfc2217"));
    auto port = hostlink::OpenPortTarget(server.Target(scheme), 2400, hostlink::PortSettings{});
    ASSERT_GE(port->Status(), 0) << port->ErrorText();
    ReadFromPort(*port, 1 << 30, 1000);
    stop = true;
    // The system's socket buffers hold a few MiB; everything else stayed with the sender.
    EXPECT_LT(sent.load(), 48LL * 1024 * 1024);
    port->Close();
  }
}

TEST(KitPorts, ATelnetOptionStormIsAnsweredOncePerOption) {
  // A server that asks, again and again, for options the port never uses: each is refused
  // once, however often it is asked, so nothing piles up behind a server that never reads.
  QByteArray answers;
  FakeServer server(
      [&](int fd) {
        QByteArray storm;
        for (int round = 0; round < 2000; ++round)
          for (const unsigned char option : {24, 31, 32, 39, 1}) {
            storm.append(char(255)).append(char(253)).append(char(option)); // IAC DO
            storm.append(char(255)).append(char(251)).append(char(option)); // IAC WILL
          }
        SendAll(fd, storm + "Z");
        answers = ReceiveSome(fd, 1 << 20);
      },
      true);
  auto port = hostlink::OpenPortTarget(server.Target("rfc2217"), 2400, hostlink::PortSettings{});
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  EXPECT_EQ(ReadFromPort(*port, 1, 10000), "Z");
  port->Close();
  server.Join();
  for (const unsigned char option : {24, 31, 32, 39, 1}) {
    SCOPED_TRACE(int(option));
    const QByteArray wont = QByteArray("\xFF\xFC") + char(option);
    const QByteArray dont = QByteArray("\xFF\xFE") + char(option);
    EXPECT_EQ(answers.count(wont), 1);
    EXPECT_EQ(answers.count(dont), 1);
  }
}

TEST(KitPorts, ADeviceOrServerThatGoesAwayIsALostLine) {
  for (const char *scheme : {"rfc2217", "tcp"}) {
    SCOPED_TRACE(scheme);
    FakeServer server([](int fd) { SendAll(fd, "bye"); },
                      QLatin1String(scheme) == QLatin1String("rfc2217"));
    auto port = hostlink::OpenPortTarget(server.Target(scheme), 2400, hostlink::PortSettings{});
    ASSERT_GE(port->Status(), 0) << port->ErrorText();
    EXPECT_TRUE(CarrierGoesOff(*port));
    EXPECT_FALSE(port->IsOpen());
    EXPECT_LT(port->Status(), 0);
  }

  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  auto port = hostlink::OpenPortTarget(QString::fromStdString(terminal.path), 2400, {});
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  EXPECT_TRUE(port->Carrier()); // no modem lines: on while the terminal is there
  terminal.CloseMaster();
  EXPECT_TRUE(CarrierGoesOff(*port));
  EXPECT_FALSE(port->IsOpen());
  EXPECT_LT(port->Status(), 0);
  EXPECT_LT(port->WriteBlock(reinterpret_cast<const std::uint8_t *>("AT\r"), 3, 500), 0);
}

TEST_F(LinkTest, HangUpOnAConnectionThatClosedSpendsNoPauses) {
  FakeServer server([](int) {}, true);
  SetLinkPort(hostlink::OpenPortTarget(server.Target("rfc2217"), 2400, hostlink::PortSettings{}));
  ASSERT_TRUE(LinkPort() && LinkPort()->Status() >= 0);
  ApplicationLinkState().state = LinkStates::Online;
  ASSERT_TRUE(CarrierGoesOff(*LinkPort()));
  RecordingLink link;
  link.HangUp();
  EXPECT_EQ(clock.DelayedMs(), 0); // neither the DTR drop nor the escape's pauses
  EXPECT_EQ(LinkPort(), nullptr);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(link.Texts().last(), QStringLiteral("Modem Off-Line"));
}

TEST(KitPorts, RawServerPassesEveryByteAsItIs) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  QByteArray received;
  FakeServer server([&](int fd) {
    received = ReceiveSome(fd, all.size());
    SendAll(fd, all);
    ReceiveSome(fd, 1);
  });
  auto port = hostlink::OpenPortTarget(server.Target("tcp"), 2400, hostlink::PortSettings{});
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  EXPECT_TRUE(port->Carrier());
  ASSERT_EQ(port->WriteBlock(reinterpret_cast<const std::uint8_t *>(all.constData()),
                             std::size_t(all.size()), 4000),
            0);
  EXPECT_EQ(ReadFromPort(*port, all.size()), all);
  port->Close();
  server.Join();
  EXPECT_EQ(received, all); // no telnet doubling of 0xFF
}

TEST(KitPorts, IgnoredCarrierFollowsTheModemsLines) {
  hostlink::PortSettings settings;
  settings.ignoreCarrier = true;
  FakeServer server([](int fd) {
    for (const char *line :
         {"\r\nOK\r\n", "\r\nCONNECT 2400\r\n", "CONNECTICUT\r\n", "\r\nNO CARRIER\r\n",
          "CONNECT\r", "NO CARRIERS\r", "\r\nNO CARRIER\r\n"}) {
      ReceiveSome(fd, 1);
      SendAll(fd, line);
    }
    ReceiveSome(fd, 1);
  });
  auto port = hostlink::OpenPortTarget(server.Target("tcp"), 2400, settings);
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  const struct {
    int length;
    bool carrier;
  } steps[] = {{6, false}, {16, true}, {13, true}, {14, false}, {8, true}, {12, true}};
  for (const auto &step : steps) {
    port->WriteChar('n', 500);
    ReadFromPort(*port, step.length);
    EXPECT_EQ(port->Carrier(), step.carrier) << step.length;
  }
  // DTR may not reach the modem: only the modem's own NO CARRIER, even in what a drain
  // throws away, says it hung up.
  port->SetDtr(false);
  EXPECT_TRUE(port->Carrier());
  port->WriteChar('n', 500);
  ASSERT_TRUE(port->WaitForInput(3000));
  QThread::msleep(50);
  port->DrainInput();
  EXPECT_FALSE(port->Carrier());
  port->Close();
}

TEST(KitPorts, RtsCtsFlowControlIsAskedOfTheServer) {
  for (const bool hardware : {false, true}) {
    QByteArray received;
    FakeServer server(
        [&](int fd) {
          received = ReceiveSome(fd, 60);
          ReceiveSome(fd, 1);
        },
        true);
    hostlink::PortSettings settings;
    settings.hardwareFlow = hardware;
    auto port = hostlink::OpenPortTarget(server.Target("rfc2217"), 2400, settings);
    ASSERT_GE(port->Status(), 0) << port->ErrorText();
    port->Close();
    server.Join();
    // SET-CONTROL 3 asks for RTS/CTS, 1 for none.
    const QByteArray control("\xff\xfa\x2c\x05", 4);
    EXPECT_TRUE(received.contains(control + char(hardware ? 3 : 1) + "\xff\xf0"))
        << received.toHex().constData();
  }
}

TEST(KitPorts, RtsCtsFlowControlIsSetOnTheDevice) {
  for (const bool hardware : {false, true}) {
    Terminal terminal;
    ASSERT_GE(terminal.master, 0);
    hostlink::PortSettings settings;
    settings.hardwareFlow = hardware;
    auto port = hostlink::OpenPortTarget(QString::fromStdString(terminal.path), 9600, settings);
    ASSERT_GE(port->Status(), 0) << port->ErrorText();
    termios t{};
    ASSERT_EQ(::tcgetattr(terminal.master, &t), 0);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, hardware);
  }
}

TEST_F(LinkTest, PortSettingsComeFromTheSystemProfile) {
  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  const QByteArray device = QByteArray::fromStdString(terminal.path);
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + device +
                                      "\nCOM1.flow=RTSCTS\nCOM1.ignore-carrier=yes\n"
                                      "COM2=tcp://127.0.0.1:9\nCOM2.reliable=1\n"
                                      "COM3=/dev/ttyS0\nCOM3.flow=none\nCOM3.reliable=0\n"));
  EXPECT_EQ(platform::InstalledSerialPorts().size(), 3);
  EXPECT_EQ(hostlink::LookUpPortTarget(1), QString::fromLatin1(device));
  const hostlink::PortSettings com1 = hostlink::LookUpPortSettings(1);
  const hostlink::PortSettings com2 = hostlink::LookUpPortSettings(2);
  const hostlink::PortSettings com3 = hostlink::LookUpPortSettings(3);
  EXPECT_TRUE(com1.hardwareFlow && com1.ignoreCarrier && !com1.reliable);
  EXPECT_TRUE(!com2.hardwareFlow && !com2.ignoreCarrier && com2.reliable);
  EXPECT_TRUE(!com3.hardwareFlow && !com3.ignoreCarrier && !com3.reliable);

  // The link opens a port by its address; the settings of that port come with it.
  auto port = hostlink::OpenPortTarget(QString::fromLatin1(device), 2400);
  ASSERT_GE(port->Status(), 0) << port->ErrorText();
  EXPECT_FALSE(port->Carrier()); // until the modem says CONNECT
  EXPECT_FALSE(port->ReliableLine());
  ASSERT_TRUE(terminal.Write("CONNECT 9600\r"));
  ReadFromPort(*port, 13);
  EXPECT_TRUE(port->Carrier());

  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + device + "\nCOM1.reliable=on\n"));
  EXPECT_TRUE(hostlink::OpenPortTarget(QString::fromLatin1(device), 2400)->ReliableLine());
}

TEST(KitPorts, OpenFailuresNameTheDeviceAndTheLikelyFix) {
  using hostlink::OpenFailure;
  const QString longPath =
      QStringLiteral("/dev/serial/by-id/usb-Some_Vendor_USB_Serial_Adapter_A1B2C3D4-if00-port0");
  const struct {
    QString device;
    OpenFailure kind;
    std::string detail;
    std::string text;
  } cases[] = {
      {QStringLiteral("/dev/ttyUSB7"), OpenFailure::NotFound, "", "/dev/ttyUSB7: no such device"},
      {QStringLiteral("/dev/ttyUSB0"), OpenFailure::NoPermission, "dialout",
       "/dev/ttyUSB0: permission denied (join group dialout)"},
      {QStringLiteral("/dev/ttyS0"), OpenFailure::Locked, "",
       "/dev/ttyS0: in use by another program"},
      {QStringLiteral("/dev/ttyS0"), OpenFailure::Locked, "picocom (pid 4242)",
       "/dev/ttyS0: in use by picocom (pid 4242)"},
      {longPath, OpenFailure::NoPermission, "uucp",
       "...C3D4-if00-port0: permission denied (join group uucp)"},
  };
  for (const auto &c : cases) {
    const std::string text = hostlink::OpenFailureText(c.device, c.kind, c.detail);
    EXPECT_EQ(text, c.text);
    // The whole message fits the link's 80 characters, so the fix is never cut off.
    EXPECT_LE(("Error opening com port: " + text + "\n").size(), 80u) << text;
  }

  EXPECT_EQ(hostlink::OpenPortTarget(QStringLiteral("/dev/no-such-tty"), 2400, {})->ErrorText(),
            "/dev/no-such-tty: no such device");
  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  const QString device = QString::fromStdString(terminal.path);
  auto first = hostlink::OpenPortTarget(device, 2400, {});
  ASSERT_GE(first->Status(), 0) << first->ErrorText();
  auto second = hostlink::OpenPortTarget(device, 2400, {});
  EXPECT_LT(second->Status(), 0);
  EXPECT_EQ(second->ErrorText(), terminal.path + ": in use by another program");
}

TEST(KitPorts, ADeviceLockedByAnotherProgramIsLeftAloneAndItsHolderNamed) {
  // Terminal programs lock the device they use with flock: a process of that kind holds
  // the pseudo-terminal, and nothing is written into its session.
  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::prctl(PR_SET_NAME, "holdtty");
    const int fd = ::open(terminal.path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
      _exit(1);
    if (::write(ready[1], "y", 1) != 1)
      _exit(1);
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);

  auto port = hostlink::OpenPortTarget(QString::fromStdString(terminal.path), 2400, {});
  EXPECT_LT(port->Status(), 0);
  EXPECT_EQ(port->ErrorText(),
            terminal.path + ": in use by holdtty (pid " + std::to_string(holder) + ")");
  EXPECT_LT(port->WriteText("ATZ", '\r'), 0);
  ::fcntl(terminal.master, F_SETFL, ::fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
  char buffer[16];
  EXPECT_LT(::read(terminal.master, buffer, sizeof buffer), 1);

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Once the holder is gone the port opens, and holds the lock itself while open.
  auto mine = hostlink::OpenPortTarget(QString::fromStdString(terminal.path), 2400, {});
  ASSERT_GE(mine->Status(), 0) << mine->ErrorText();
  const int other = ::open(terminal.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  mine->Close();
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(LinkTest, PortNotInstalledNamesThePortAndTheSystemProfile) {
  ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"),
                             "5551212\r\n5553434\r\nP\r\nZORERI\r\n1\r\nATE0V1\r\n2400\r\n1\r\n"));
  RecordingLink link;
  ASSERT_EQ(link.OpenPort(), LinkCode::PortNotInstalled);
  EXPECT_FALSE(link.ShowLinkError(LinkCode::PortNotInstalled, nullptr));
  ASSERT_EQ(boxes.Texts().size(), 1);
  EXPECT_EQ(boxes.Texts().first(),
            QStringLiteral("Selected Port Not Installed In Windows\nChoose a device for COM2 in "
                           "Communications Settings, Ports... (it is kept in [ports] of ") +
                tree.Path(QStringLiteral("system.ini")) + ")");
}

class VanishingHost : public SimulatorUserTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(kScaled);
    SimulatorUserTest::SetUp();
  }
};

using NoModem = SimulatorUserTest;

TEST_F(NoModem, APortWhereNothingAnswersIsReportedAfterTheFirstAttempt) {
  // Silence, a telnet option storm, a flood of NULs: the reset's waits end at their
  // deadlines, and the request ends there with the port named, never dialling.
  std::atomic<bool> stop{false};
  FakeServer nulFlood([&](int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const QByteArray zeros(64 * 1024, '\0');
    while (!stop)
      if (::send(fd, zeros.constData(), std::size_t(zeros.size()), MSG_NOSIGNAL) < 0 &&
          errno != EAGAIN)
        return;
      else
        QThread::usleep(200);
  });
  for (const char *fault : {"--silent-modem", "--telnet-storm", "NUL flood"}) {
    SCOPED_TRACE(fault);
    ResetLinkState();
    HostSimProcess sim;
    QString target = nulFlood.Target("tcp");
    if (QLatin1String(fault) != QLatin1String("NUL flood")) {
      ASSERT_TRUE(sim.Start({QLatin1String(fault)}));
      target = sim.Target();
    }
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + target.toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile("P")));
    RecordingLink link;
    int status = -1;
    int length = 0;
    EXPECT_EQ(link.NSPsend("PT22", DeliveredParcelRequest(), &status, &length),
              LinkCode::NoModemResponse);
    EXPECT_EQ(link.ErrorText(LinkCode::NoModemResponse),
              QStringLiteral("No Response From The Modem\nCOM1 (%1) is open, but no modem "
                             "answered \"AT\".")
                  .arg(target));
    EXPECT_EQ(link.statuses.last(), qMakePair(0, QStringLiteral("Modem Off-Line")));
    if (QLatin1String(fault) != QLatin1String("NUL flood")) {
      EXPECT_EQ(sim.Log().count("client connected"), 1);
      EXPECT_FALSE(sim.Log().contains("ATD"));
    }
  }
  stop = true;
  CloseLinkPort();
}

TEST_F(VanishingHost, AHostThatGoesAwayDuringARequestIsALostLineAtOnce) {
  // The simulator ends while the link waits for a reply: its terminal hangs up, its
  // connection closes. The wait ends there; the next attempt finds the port gone.
  for (const bool pty : {true, false}) {
    SCOPED_TRACE(pty ? "pty" : "rfc2217");
    ResetLinkState();
    HostSimProcess sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("--dial"), QStringLiteral("5551212=host"),
                           QStringLiteral("--reply-delay"), QStringLiteral("30000")},
                          pty));
    ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=" + sim.Target().toLatin1() + "\n"));
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("DAT/N1/LOG.FIL"), CommFile("P")));
    RecordingLink link;
    int status = -1;
    int length = 0;
    ASSERT_EQ(link.NSPsend("PT22", DeliveredParcelRequest(), &status, &length), 0)
        << sim.Log().constData();
    std::vector<char> reply(std::size_t(std::max(length, 1)));
    for (int delivered = 0; delivered == 0;) {
      bool end = false;
      ASSERT_EQ(link.ReadReply(reply.data(), length, &delivered, &end), 0);
    }
    bool stopped = false;
    QTimer::singleShot(50, [&] {
      sim.Stop();
      stopped = true;
    });
    const qint64 before = platform::TickMs();
    const int r = link.NSPsend("PT22", DeliveredParcelRequest(), &status, &length);
    ASSERT_TRUE(stopped);
    // Whichever step meets the dead port first says so (the lost line, a write that cannot
    // go, a port that cannot open again): never a time-out.
    EXPECT_TRUE(r == LinkCode::LineDisconnected || r == LinkCode::TransmissionError ||
                r == LinkCode::HostError)
        << r;
    // Less than the reply's 120-second wait. At the time scale of these tests that wait is
    // 1.2 s of real time, so the margin is wide enough for a loaded machine (a run beside
    // the whole suite took 0.46 s here).
    EXPECT_LT(platform::TickMs() - before, 90000);
  }
}

} // namespace
