// Where the line monitor opens: beside the main window and on the screen, or where it
// covers least of the main window when there is no room beside it.
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/WindowPlacement.h"
#include "link/ui/CLineMonitorWnd.h"

#include <QScreen>

namespace {

int Covered(const QRect &a, const QRect &b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : common.width() * common.height();
}

TEST(MonitorPlacement, BesideTheMainWindowWithinTheScreen) {
  struct Case {
    const char *name;
    QRect screen, main;
    QSize monitor;
    QPoint expected;
  };
  const QRect desktop(0, 0, 1280, 1024);
  const Case cases[] = {
      {"room on the right", desktop, QRect(0, 0, 640, 480), QSize(600, 400), QPoint(640, 0)},
      {"right too narrow, left has room", desktop, QRect(600, 100, 640, 480), QSize(500, 400),
       QPoint(100, 100)},
      {"kept on screen vertically", desktop, QRect(0, 800, 640, 480), QSize(600, 400),
       QPoint(640, 624)},
      {"no room at the sides: below", QRect(0, 0, 800, 1000), QRect(0, 0, 640, 480),
       QSize(600, 400), QPoint(0, 480)},
      {"no room at the sides or below: above", QRect(0, 0, 800, 1000), QRect(100, 520, 640, 480),
       QSize(600, 400), QPoint(100, 120)},
      {"a screen with a panel on the left and top", QRect(64, 32, 1216, 992),
       QRect(64, 32, 640, 480), QSize(500, 400), QPoint(704, 32)},
      {"a second screen to the right", QRect(1280, 0, 1920, 1080), QRect(1280, 0, 640, 480),
       QSize(600, 400), QPoint(1920, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint place = app::PlaceBeside(c.screen, c.main, c.monitor);
    EXPECT_EQ(place, c.expected) << place.x() << "," << place.y();
  }
}

// When nothing beside the main window is free the monitor still lies on the screen, over
// as little of the main window as any place on the screen.
TEST(MonitorPlacement, NoRoomAnywhereCoversTheLeastOfTheMainWindow) {
  struct Case {
    QRect screen, main;
    QSize monitor;
    int covered;
  };
  const Case cases[] = {
      {QRect(0, 0, 800, 600), QRect(0, 0, 640, 480), QSize(600, 400), 440 * 280},
      {QRect(0, 0, 800, 600), QRect(100, 60, 640, 480), QSize(300, 200), 200 * 140},
      {QRect(0, 0, 640, 480), QRect(0, 0, 640, 480), QSize(400, 300), 400 * 300},
      {QRect(0, 0, 500, 400), QRect(0, 0, 640, 480), QSize(600, 500), 600 * 480},
  };
  for (const Case &c : cases) {
    const QRect placed(app::PlaceBeside(c.screen, c.main, c.monitor), c.monitor);
    SCOPED_TRACE(placed.x());
    SCOPED_TRACE(placed.y());
    if (c.monitor.width() <= c.screen.width() && c.monitor.height() <= c.screen.height())
      EXPECT_TRUE(c.screen.contains(placed));
    else
      EXPECT_EQ(placed.topLeft(), c.screen.topLeft()); // its title bar stays reachable
    EXPECT_EQ(Covered(placed, c.main), c.covered);
  }
}

class MonitorPlacementTest : public AppFixture {};

TEST_F(MonitorPlacementTest, LineMonitorOpensBesideTheMainWindow) {
  app::CQrbApp program;
  ASSERT_TRUE(program.InitInstance());
  QWidget *main = program.MainFrame();
  hostlink::ui::CLineMonitorWnd *monitor = program.ShowLineMonitor();
  ASSERT_NE(monitor, nullptr);
  const QRect area = main->screen()->availableGeometry();
  EXPECT_EQ(monitor->frameGeometry().topLeft(),
            app::PlaceBeside(area, main->frameGeometry(), monitor->frameGeometry().size()));
  EXPECT_TRUE(area.contains(monitor->frameGeometry()));
  program.MainFrame()->close();
}

} // namespace
