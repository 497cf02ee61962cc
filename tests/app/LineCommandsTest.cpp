// The Line menu against qrb-hostsim: Hang Up, the line monitor, and the idle hang-up.
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandIds.h"
#include "link/IdleHangUp.h"
#include "link/ui/CLineMonitorWnd.h"
#include "platform/Desktop.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/link/HostSimFixture.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

class LineCommandsTest : public HostSimTest {
protected:
  void SetUp() override {
    HostSimTest::SetUp();
    platform::DesktopServices services;
    services.beep = [this] { ++beeps; };
    services.setWaitCursor = [](bool) {};
    previousServices = platform::SetDesktopServices(services);
  }
  void TearDown() override {
    platform::SetDesktopServices(previousServices);
    HostSimTest::TearDown();
  }
  // The program started with the idle hang-up set to minutes in velantra.ini.
  void StartProgram(const QByteArray &minutes) {
    ASSERT_TRUE(tree.WriteFile(QStringLiteral("velantra.ini"),
                               "[Line]\nIdleHangUpMinutes=" + minutes + "\n"));
    program = std::make_unique<app::CQrbApp>();
    program->SetExitHangUp({});
    ASSERT_TRUE(program->InitInstance());
    ASSERT_EQ(profile::CurrentUserId(), QStringLiteral("N1"));
  }
  void Choose(int id) { program->MainFrame()->Action(id)->trigger(); }
  QString MessagePane() const { return program->MainFrame()->MessagePane()->text(); }

  std::unique_ptr<app::CQrbApp> program;
  platform::DesktopServices previousServices;
  int beeps = 0;
};

// The monitor, opened from the Line menu, shows the session as it happens: the modem's
// commands and answers, the packet network's log-on with the password masked both where
// it is sent and where the network echoes it, the frames each way and the hang-up. Save
// writes exactly the lines shown; Clear empties the window.
TEST_F(LineCommandsTest, MonitorShowsTheSessionWithThePasswordMaskedAndSavesIt) {
  Start({QStringLiteral("--network-echo")}, Comm("S"));
  StartProgram("0");
  Choose(app::kCmdLineMonitor);
  hostlink::ui::CLineMonitorWnd *monitor = program->ShowLineMonitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(monitor->isVisible());
  {
    RecordingLink link;
    QByteArray reply;
    ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  }
  Choose(app::kCmdHangUp);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);

  const QString text = monitor->Text();
  const QStringList lines = text.split(QLatin1Char('\n'));
  const QRegularExpression entry(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d [<>-] .+$)"));
  for (const QString &line : lines)
    EXPECT_TRUE(entry.match(line).hasMatch()) << line.toStdString();
  const auto has = [&](const QString &pattern) {
    return lines.indexOf(QRegularExpression(QStringLiteral(R"(^\S+ )") + pattern)) >= 0;
  };
  EXPECT_TRUE(has(QStringLiteral(R"(> ATZ$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(< OK$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(> ATDT 5553434$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(< CONNECT.*)")));
  EXPECT_TRUE(has(QStringLiteral(R"(> C ZORERI,QRBDEMO1,\*\*\*\*\*\*$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(< .*C ZORERI,QRBDEMO1,\*\*\*\*\*\*.*)"))) << text.toStdString();
  EXPECT_TRUE(
      has(QStringLiteral(R"(> Frame type 1, sequence \d+, length \d+, status 0: PT22 .*)")));
  // A received frame: its header and body on one line.
  EXPECT_TRUE(has(QStringLiteral(R"(< Frame type 1, .*, status \d+: .*DELIVERED.*)")));
  EXPECT_FALSE(has(QStringLiteral(R"(< Frame body.*)")));
  EXPECT_TRUE(has(QStringLiteral(R"(- Hang up$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(> ATH$)")));
  EXPECT_TRUE(has(QStringLiteral(R"(- Off line$)")));
  EXPECT_FALSE(text.contains(QStringLiteral("VL2026")));

  monitor->SetSavePathAsker([&] { return tree.Path(QStringLiteral("monitor.txt")); });
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(monitor, hostlink::ui::kCtlMonitorSave),
                    Qt::LeftButton);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("monitor.txt")),
            text.toLatin1().replace("\n", "\r\n") + "\r\n");
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(monitor, hostlink::ui::kCtlMonitorClear),
                    Qt::LeftButton);
  EXPECT_TRUE(monitor->Text().isEmpty());
}

// A closed monitor is fed nothing: no observer is attached while a whole session runs, and
// the monitor opened again shows only what comes after.
TEST_F(LineCommandsTest, ClosedMonitorIsFedNothing) {
  Start({}, Comm("P"));
  StartProgram("0");
  Choose(app::kCmdLineMonitor);
  hostlink::ui::CLineMonitorWnd *monitor = program->ShowLineMonitor();
  ASSERT_NE(monitor, nullptr);
  monitor->close();
  EXPECT_EQ(hostlink::CurrentLineObserver(), nullptr);
  {
    RecordingLink link;
    QByteArray reply;
    ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  }
  EXPECT_TRUE(monitor->Text().isEmpty());
  Choose(app::kCmdLineMonitor);
  EXPECT_EQ(program->ShowLineMonitor(), monitor); // the one window, shown again
  EXPECT_EQ(hostlink::CurrentLineObserver(), monitor);
  Choose(app::kCmdHangUp);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral(R"(^\S+ - Hang up\n)")).match(monitor->Text()).hasMatch())
      << monitor->Text().toStdString();
}

// Hang Up drops an on-line line through the link's hang-up, its steps in the status bar.
// Off line it only beeps; asked for while a request waits for the host, it beeps and the
// request goes on to its reply.
TEST_F(LineCommandsTest, HangUpDropsAnOnlineLineAndIsHarmlessOtherwise) {
  Start({}, Comm("P"));
  StartProgram("0");
  RecordingLink link;
  QByteArray reply;
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  ASSERT_GE(ApplicationLinkState().state, LinkStates::Online);
  ASSERT_NE(LinkPort(), nullptr);

  Choose(app::kCmdHangUp);
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(LinkPort(), nullptr);
  EXPECT_EQ(MessagePane(), QStringLiteral("Modem Off-Line"));

  Choose(app::kCmdHangUp);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);

  // Chosen in the middle of the next request, from an event the link's wait dispatches.
  bool asked = false;
  link.onRefresh = [&](RecordingLink &) {
    if (!asked && ApplicationLinkState().state == LinkStates::ProcessingResponses) {
      asked = true;
      QTimer::singleShot(0, program.get(), [this] { Choose(app::kCmdHangUp); });
    }
  };
  reply.clear();
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  EXPECT_TRUE(asked);
  EXPECT_EQ(beeps, 2);
  EXPECT_TRUE(reply.contains("DELIVERED"));
  EXPECT_GE(ApplicationLinkState().state, LinkStates::Online);
}

// The idle hang-up on the manual clock: due after the minutes set in velantra.ini without a
// request, each request starts the time again, its time left is in the status bar, and 0
// never hangs up.
TEST_F(LineCommandsTest, IdleLineIsHungUpAfterItsMinutesUnlessZero) {
  struct Case {
    const char *minutes;
    qint64 dueAfterMs; // -1: never
    const char *shownAtStart;
  } cases[] = {
      {"2", 2 * 60000, "Hangs up in 2 min if idle"},
      {"0", -1, ""},
      {"junk", 5 * 60000, "Hangs up in 5 min if idle"}, // the default
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.minutes);
    platform::ManualClock clock;
    StartProgram(c.minutes);
    RecordingLink link;
    ApplicationLinkState().state = LinkStates::Online; // a line up, with no port left to hang up
    hostlink::LineIdleTimer().NoteRequest();
    program->PollIdleLine();
    QLabel *pane = program->MainFrame()->LinePane();
    EXPECT_EQ(pane->text(), QString::fromLatin1(c.shownAtStart));
    if (c.dueAfterMs < 0) {
      clock.Advance(24 * 60 * 60000);
      program->PollIdleLine();
      EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
      EXPECT_TRUE(pane->text().isEmpty());
      program.reset();
      continue;
    }
    // A request just before the time is up starts it again.
    clock.Advance(c.dueAfterMs - 1000);
    program->PollIdleLine();
    EXPECT_EQ(pane->text(), QStringLiteral("Hangs up in 1 s if idle"));
    int status = -1;
    int length = 0;
    // It fails at once (no port); only the request time it notes counts here.
    static_cast<void>(link.NSPsend("PT22", Pt22(kDelivered), &status, &length));
    ApplicationLinkState().state = LinkStates::Online;
    clock.Advance(c.dueAfterMs - 1000);
    program->PollIdleLine();
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
    clock.Advance(1000);
    program->PollIdleLine();
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(MessagePane(), QStringLiteral("Modem Off-Line"));
    EXPECT_TRUE(pane->text().isEmpty());
    program.reset();
  }
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// Every window that shows the line follows a hang-up, whoever asked for it: the idle
// hang-up puts the RESPONSE window's status line and picture back to off line, the idle
// pane empties as the hang-up starts, and Line > Hang Up is offered only while the line is up.
TEST_F(LineCommandsTest, WindowsShowingTheLineFollowTheIdleHangUp) {
  Start({}, Comm("P"));
  StartProgram("1"); // a minute, scaled down by QRB_TIME_SCALE
  QMenu *lineMenu = nullptr;
  for (QAction *menu : program->MainFrame()->menuBar()->actions())
    if (menu->text() == QStringLiteral("&Line"))
      lineMenu = menu->menu();
  ASSERT_NE(lineMenu, nullptr);
  const auto hangUpOffered = [&] {
    QMetaObject::invokeMethod(lineMenu, "aboutToShow");
    return program->MainFrame()->Action(app::kCmdHangUp)->isEnabled();
  };
  EXPECT_FALSE(hangUpOffered());

  RecordingLink link;
  QByteArray reply;
  ASSERT_NO_FATAL_FAILURE(ReadDelivered(link, &reply));
  EXPECT_TRUE(hangUpOffered());
  CResponseDlg response(0, {}, program->MainFrame()); // package tracking
  response.show();
  response.ShowLinkOnline();
  ASSERT_EQ(platform::ui::ControlText(&response, CResponseDlg::kStatusLine), "Modem On-Line");
  QWidget *picture = platform::ui::Control(&response, CResponseDlg::kPicture);
  ASSERT_NE(picture, nullptr);
  QCoreApplication::processEvents();
  PaintCounter paints(picture);

  // The status bar repaints at every step of the hang-up; the idle pane never counts 0 s.
  QStringList idlePaneDuringHangUp;
  class PaneWatch : public QObject {
  public:
    PaneWatch(QLabel *pane, QStringList *seen) : pane_(pane), seen_(seen) {}

  protected:
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint && pane_->isVisible() &&
          pane_->text().contains(QStringLiteral(" 0 s")))
        *seen_ << pane_->text();
      return false;
    }

  private:
    QLabel *pane_;
    QStringList *seen_;
  } watch(program->MainFrame()->LinePane(), &idlePaneDuringHangUp);
  program->MainFrame()->statusBar()->installEventFilter(&watch);
  QDeadlineTimer deadline(60000);
  while (ApplicationLinkState().state >= LinkStates::Online && !deadline.hasExpired()) {
    QTest::qWait(20);
    program->PollIdleLine();
  }
  program->MainFrame()->statusBar()->removeEventFilter(&watch);
  ASSERT_EQ(ApplicationLinkState().state, LinkStates::Offline);
  EXPECT_EQ(idlePaneDuringHangUp, QStringList{});
  EXPECT_EQ(platform::ui::ControlText(&response, CResponseDlg::kStatusLine), "Modem Off-Line");
  QCoreApplication::processEvents();
  EXPECT_GT(paints.paints, 0);
  EXPECT_FALSE(hangUpOffered());
}

// Opened before a batch, the monitor stays usable while a modal dialog is open.
TEST_F(LineCommandsTest, MonitorIsUsableBesideAModalDialog) {
  StartProgram("0");
  hostlink::ui::CLineMonitorWnd *monitor = program->ShowLineMonitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor));
  hostlink::LineFeed().Note(QStringLiteral("before the dialog"));
  ASSERT_FALSE(monitor->Text().isEmpty());
  bool cleared = false;
  testsupport::ModalDriver driver(5000);
  bool ownDialogOnTop = false;
  driver.Then("", [&](QDialog *dialog) {
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(monitor, hostlink::ui::kCtlMonitorClear),
                      Qt::LeftButton);
    cleared = monitor->Text().isEmpty();
    // A box of the monitor's own (Save's file dialog) stays above the monitor.
    QDialog own(monitor);
    own.setModal(true);
    own.show();
    QCoreApplication::processEvents();
    ownDialogOnTop = monitor->windowHandle()->transientParent() == dialog->windowHandle();
    own.hide();
    dialog->accept();
  });
  QDialog dialog(program->MainFrame());
  dialog.setObjectName(QStringLiteral("d1670"));
  dialog.exec();
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(ownDialogOnTop);
}

} // namespace
