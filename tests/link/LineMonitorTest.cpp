#include "link/LineMonitor.h"
#include "link/ui/CLineMonitorWnd.h"

#include "link/frame/Frame.h"
#include "platform/Clock.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/support/TempTree.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace hostlink {
namespace {

// A log-on as the link would feed it: modem commands and answers, the packet network's
// connect command with the password, a frame each way.
void FeedLogOn(LineFeed &feed, platform::ManualClock &clock) {
  feed.SetSecret("S3CRET");
  feed.Sent("ATDT5551234\r");
  clock.SetTimeOfDay({10, 42, 7, 50});
  for (char c : QByteArray("\r\nCONNECT 2400\r\n"))
    feed.Received(c);
  feed.Sent("C HOST,NETUSER,S3CRET\r");
  const std::uint8_t frame[] = {'Q', 'R', 0x01, 0x00, 0x2A, 0x0D};
  feed.Frame(LineDirection::Sent, frame, sizeof frame);
  for (char c : QByteArray("PASSWORD S3CRET")) // an echo that the host should not send
    feed.Received(c);
  feed.Note(QStringLiteral("Hang up"));
}

TEST(LineMonitorTest, WindowShowsTheDialogueWithThePasswordMasked) {
  platform::ManualClock clock;
  clock.SetTimeOfDay({10, 42, 7, 12});
  ui::CLineMonitorWnd monitor;
  monitor.show();
  EXPECT_EQ(CurrentLineObserver(), &monitor);
  LineFeed feed;
  FeedLogOn(feed, clock);
  EXPECT_EQ(monitor.Text(), QStringLiteral("10:42:07.12 > ATDT5551234\n"
                                           "10:42:07.50 < CONNECT 2400\n"
                                           "10:42:07.50 > C HOST,NETUSER,******\n"
                                           "10:42:07.50 > Frame, 6 bytes: QR<01><00>*<CR>\n"
                                           "10:42:07.50 < PASSWORD ******\n"
                                           "10:42:07.50 - Hang up"));
  EXPECT_FALSE(monitor.Text().contains(QStringLiteral("S3CRET")));
}

TEST(LineMonitorTest, SaveAndClearFromTheButtons) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  platform::ManualClock clock;
  ui::CLineMonitorWnd monitor;
  monitor.show();
  monitor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&monitor));
  LineFeed feed;
  feed.Sent("ATZ\r");
  feed.Received('O');
  feed.Received('K');
  feed.Received('\r');
  monitor.SetSavePathAsker([&] { return tree.Path(QStringLiteral("monitor.txt")); });
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(&monitor, ui::kCtlMonitorSave),
                    Qt::LeftButton);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("monitor.txt")),
            QByteArray("12:00:00.00 > ATZ\r\n12:00:00.00 < OK\r\n"));
  // From Save, Tab reaches Clear and Space presses it.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), platform::ui::Control(&monitor, ui::kCtlMonitorClear));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(monitor.Text().isEmpty());
  // Then Close, which closes the window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), platform::ui::Control(&monitor, ui::kCtlMonitorClose));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(monitor.isVisible());

  QAccessibleInterface *text =
      QAccessible::queryAccessibleInterface(platform::ui::Control(&monitor, ui::kCtlMonitorText));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Line monitor"));
}

TEST(LineMonitorTest, NothingIsGatheredWhileNoMonitorIsOpen) {
  platform::ManualClock clock;
  LineFeed feed;
  {
    ui::CLineMonitorWnd monitor;
    monitor.show();
    monitor.close();
    EXPECT_EQ(CurrentLineObserver(), nullptr);
    feed.Received('X');
    EXPECT_TRUE(feed.Pending().isEmpty());
    EXPECT_TRUE(monitor.Text().isEmpty());
    monitor.show();
    feed.Received('Y');
    EXPECT_EQ(feed.Pending(), "Y");
  }
  EXPECT_EQ(CurrentLineObserver(), nullptr); // a destroyed monitor detaches itself
  EXPECT_EQ(MaskSecret("a pw pw", "pw"), QByteArray("a ** **"));
  EXPECT_EQ(MaskSecret("a pw", ""), QByteArray("a pw"));
  EXPECT_EQ(PrintableLine(QByteArray(200, 'A'), 3), QStringLiteral("AAA..."));
}

// A received line handed on before its end (a command sent in between, a hang-up) may stop
// inside the echoed password: the part before and the part after are both masked.
TEST(LineMonitorTest, PasswordCutBetweenTwoPartsIsMaskedInBoth) {
  platform::ManualClock clock;
  ui::CLineMonitorWnd monitor;
  monitor.show();
  LineFeed feed;
  feed.SetSecret("S3CRET");
  struct Case {
    const char *before; // received, then cut by a note
    const char *after;  // received up to its line end
    const char *shown;
  } cases[] = {
      {"LOGIN,S3", "CRET OK", R"(< LOGIN,\*\*\n.* - cut\n.* < \*\*\*\* OK$)"},
      {"LOGIN,S3CRET", "", R"(< LOGIN,\*{6}\n.* - cut$)"},
      {"SEES", "EE", R"(< SEE\*\n.* - cut\n.* < EE$)"}, // a start that does not go on
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.before);
    QTest::keyClick(platform::ui::Control(&monitor, ui::kCtlMonitorClear), Qt::Key_Space);
    for (char ch : QByteArray(c.before))
      feed.Received(ch);
    feed.Note(QStringLiteral("cut"));
    for (char ch : QByteArray(c.after))
      feed.Received(ch);
    feed.Received('\r');
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.shown)).match(monitor.Text()).hasMatch())
        << monitor.Text().toStdString();
    EXPECT_FALSE(monitor.Text().contains(QStringLiteral("CRET")));
  }
}

// A frame with its header is one line: its words, then its body as text; a line end sent
// alone is shown rather than dropped.
TEST(LineMonitorTest, FramesShowTheirHeaderWordsAndBody) {
  platform::ManualClock clock;
  ui::CLineMonitorWnd monitor;
  monitor.show();
  LineFeed feed;
  std::uint8_t frame[frame::kHeaderSize + 6] = {};
  frame::WriteWord(frame + frame::kOffType, 1, frame::ByteOrder::LowFirst);
  frame::WriteWord(frame + frame::kOffSequence, 3, frame::ByteOrder::LowFirst);
  frame::WriteWord(frame + frame::kOffLength, 4, frame::ByteOrder::LowFirst);
  std::copy_n("PT22", 4, frame + frame::kHeaderSize);
  feed.Frame(LineDirection::Sent, frame, sizeof frame);
  feed.Sent("\r");
  EXPECT_EQ(monitor.Text(),
            QStringLiteral("12:00:00.00 > Frame type 1, sequence 3, length 4, status 0: PT22\n"
                           "12:00:00.00 > <CR>"));
}

// A received frame arrives as its header and then its body; it takes one line, as a sent
// frame does. A header whose body never comes is still shown, before what follows.
TEST(LineMonitorTest, AReceivedFrameTakesOneLine) {
  platform::ManualClock clock;
  ui::CLineMonitorWnd monitor;
  monitor.show();
  LineFeed feed;
  std::uint8_t header[frame::kHeaderSize] = {};
  frame::WriteWord(header + frame::kOffType, 2, frame::ByteOrder::LowFirst);
  frame::WriteWord(header + frame::kOffSequence, 3, frame::ByteOrder::LowFirst);
  frame::WriteWord(header + frame::kOffLength, 4, frame::ByteOrder::LowFirst);
  feed.Frame(LineDirection::Received, header, sizeof header);
  const std::uint8_t body[] = {'D', 'L', 'V', 'D'};
  feed.FrameBody(LineDirection::Received, body, sizeof body);
  feed.Frame(LineDirection::Received, header, sizeof header);
  feed.Note(QStringLiteral("A late answer to a request sent again: dropped"));
  frame::WriteWord(header + frame::kOffLength, 0, frame::ByteOrder::LowFirst);
  feed.Frame(LineDirection::Received, header, sizeof header);
  EXPECT_EQ(monitor.Text(),
            QStringLiteral("12:00:00.00 < Frame type 2, sequence 3, length 4, status 0: DLVD\n"
                           "12:00:00.00 < Frame type 2, sequence 3, length 4, status 0\n"
                           "12:00:00.00 - A late answer to a request sent again: dropped\n"
                           "12:00:00.00 < Frame type 2, sequence 3, length 0, status 0"));
}

} // namespace
} // namespace hostlink
