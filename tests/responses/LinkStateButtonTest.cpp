/*
 * Checks the picture control that shows the state of the modem link: which icon a state picks, how
 * the control is sized and painted, the status text beside it and its right-click menu. The
 * fixture builds a small dialog from a static template and attaches the picture to one of its
 * controls. The link state is a shared object that the tests set before they draw, and the last
 * chosen icon is remembered outside the picture object. Both can outlive a test, so they are reset
 * before the dialog is built.
 */
#include "link/ui/CLinkStateButton.h"

#include "link/Line.h"
#include "link/ui/StatusLine.h"
#include "platform/ui/DialogTemplate.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

// 200 is the control the picture attaches to, 2020 the status line. Attaching replaces the 41 by
// 33 size but keeps the position.
constexpr ControlSpec kControls[] = {
    {200, ControlKind::PushButton, "", 10, 10, 41, 33, platform::ui::kDisabled},
    {2020, ControlKind::Static, "", 10, 60, 100, 8, 0},
};
constexpr platform::ui::DialogSpec kDialog{9999, "Picture", 120, 80, kControls};

class LinkStateButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetLinkState();
    CLinkStateButton::ForgetRememberedIcon();
    ASSERT_TRUE(platform::ui::BuildDialog(&dialog_, kDialog));
    ASSERT_TRUE(picture_.Attach(&dialog_, 200));
  }
  // Sets the shared state, then paints into an image of the control's size. The image starts out
  // green so that a test can tell which pixels were left unpainted.
  QImage Draw(int state) {
    ApplicationLinkState().state = static_cast<std::int16_t>(state);
    QImage image(picture_.Control()->size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    picture_.Draw(painter);
    return image;
  }

  QDialog dialog_;
  CLinkStateButton picture_;
};

// An icon of 0 means that the state has none of its own. A number far out of the usual range, 300,
// gets 1890 just as state 0 does.
TEST(LinkStateIcons, ChosenByState) {
  const std::pair<int, int> table[] = {{0, 1890}, {1, 1870},  {2, 1870},   {3, 1890}, {4, 1860},
                                       {7, 1860}, {11, 1890}, {300, 1890}, {5, 0},    {6, 0},
                                       {8, 0},    {9, 0},     {10, 0}};
  for (auto [state, icon] : table)
    EXPECT_EQ(CLinkStateButton::IconForState(state), icon) << state;
}

TEST_F(LinkStateButtonTest, AttachSizesTheControlToTwiceTheIcon) {
  // An icon 32 pixels wide would give a side of 2 * 32 + 8 = 72.
  const int side = 2 * CLinkStateButton::SystemIconSize() + 8;
  EXPECT_EQ(picture_.Control()->size(), QSize(side, side));
  EXPECT_EQ(picture_.Control()->pos(),
            QPoint(platform::ui::DialogUnitsToPixelsX(dialog_.font(), 10),
                   platform::ui::DialogUnitsToPixelsY(dialog_.font(), 10)));
  EXPECT_FALSE(picture_.Control()->isEnabled());
  CLinkStateButton other;
  // The template has no control 201, so attaching must report failure.
  EXPECT_FALSE(other.Attach(&dialog_, 201));
}

TEST_F(LinkStateButtonTest, DrawsFrameShadowAndIcon) {
  const QImage image = Draw(LinkStates::Online);
  const int w = image.width(), h = image.height();
  // With a side of 72, the frame's far corner would be at 67 and the grey shadow line at 70.
  EXPECT_EQ(image.pixelColor(0, 0), Qt::black);
  EXPECT_EQ(image.pixelColor(w - 5, h - 5), Qt::black);
  EXPECT_EQ(image.pixelColor(w - 5, 0), Qt::black);
  EXPECT_EQ(image.pixelColor(w - 2, h - 2), QColor(64, 64, 64));
  EXPECT_EQ(image.pixelColor(w - 2, 5), QColor(64, 64, 64));
  EXPECT_EQ(image.pixelColor(5, h - 2), QColor(64, 64, 64));
  EXPECT_EQ(image.pixelColor(w - 2, 2), Qt::green); // above the shadow: left alone
  EXPECT_EQ(image.pixelColor(1, 1), Qt::white);
  EXPECT_EQ(CLinkStateButton::RememberedIcon(), 1860);
  // Counts the pixels inside the frame that are not white, which shows that an icon was painted
  // without tying the test to its exact image.
  int coloured = 0;
  for (int y = 2; y < h - 6; ++y)
    for (int x = 2; x < w - 6; ++x)
      coloured += image.pixelColor(x, y) != Qt::white;
  EXPECT_GT(coloured, 100);
}

TEST_F(LinkStateButtonTest, StatesWithoutIconKeepTheLastOrDrawNothing) {
  // This has to be the first drawing, while no icon is remembered yet.
  const QImage untouched = Draw(5);
  EXPECT_EQ(untouched.pixelColor(0, 0), Qt::green) << "nothing before the first choice";
  EXPECT_EQ(CLinkStateButton::RememberedIcon(), 0);

  const QImage hands = Draw(LinkStates::Online);
  // State 9 has no icon, so the picture repeats the 1860 remembered from the drawing before.
  EXPECT_EQ(Draw(9), hands);
  EXPECT_NE(Draw(LinkStates::InitializingModem), hands);
  EXPECT_EQ(CLinkStateButton::RememberedIcon(), 1870);
  EXPECT_NE(Draw(LinkStates::Dialing), Draw(LinkStates::Disconnecting));
  EXPECT_EQ(Draw(LinkStates::Dialing), Draw(LinkStates::Offline));
}

TEST_F(LinkStateButtonTest, StatusLineIgnoresEmptyTexts) {
  hostlink::ui::ReportStatusTo(&dialog_, 2020, &picture_, QStringLiteral("Dialing"));
  hostlink::ui::ReportStatusTo(&dialog_, 2020, &picture_, QString());
  EXPECT_EQ(platform::ui::ControlText(&dialog_, 2020), QStringLiteral("Dialing"));
  ApplicationLinkState().state = LinkStates::Online;
  hostlink::ui::ShowLinkOnline(&dialog_, 2020, &picture_);
  EXPECT_EQ(platform::ui::ControlText(&dialog_, 2020), QStringLiteral("Modem On-Line"));
  ApplicationLinkState().state = LinkStates::Offline;
  // The text follows the shared state, not the function's name, and the picture may be null.
  hostlink::ui::ShowLinkOnline(&dialog_, 2020, nullptr);
  EXPECT_EQ(platform::ui::ControlText(&dialog_, 2020), QStringLiteral("Modem Off-Line"));
}

} // namespace

// A right-click on the picture offers Hang Up: it drops a line that is up, its steps in the
// window's status line; off line it is there but disabled.
TEST_F(LinkStateButtonTest, RightClickOffersHangUpWhileTheLineIsUp) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  // The click goes to the dialog's window, so the point is in the dialog's coordinates.
  const QPoint onPicture = picture_.Control()->geometry().center();
  for (const bool up : {false, true}) {
    SCOPED_TRACE(up ? "on line" : "off line");
    ApplicationLinkState().state =
        up ? LinkStates::Online : LinkStates::Offline; // no port to hang up
    QTest::mouseClick(dialog_.windowHandle(), Qt::RightButton, {}, onPicture);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *hangUp = menu->actions().first();
    EXPECT_EQ(hangUp->text(), QStringLiteral("&Hang Up"));
    EXPECT_EQ(hangUp->isEnabled(), up);
    if (!up) {
      // Closes the menu so that the next round finds its own popup.
      QTest::keyClick(menu, Qt::Key_Escape);
      continue;
    }
    // H is the mnemonic in "&Hang Up".
    QTest::keyClick(menu, Qt::Key_H);
    QCoreApplication::processEvents(); // the hang-up runs once the menu has gone
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(platform::ui::ControlText(&dialog_, 2020), QStringLiteral("Modem Off-Line"));
  }
}
