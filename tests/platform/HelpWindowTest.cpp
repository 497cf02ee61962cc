#include "platform/ui/HelpWindow.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetServices.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.WriteFile("help/index.html", "<html><head><title>Help Contents</title></head>"
                                                  "<body><h1>Contents</h1></body></html>"));
    ASSERT_TRUE(tree.WriteFile("help/topics/tracking.html",
                               "<html><body><a name=\"132992\"></a><h2>Tracking</h2>"
                               "<h2 id='4711'>Other</h2></body></html>"));
    ASSERT_TRUE(tree.WriteFile("help/zz.html", "<a name=\"132992\">duplicate</a>"));
  }
  testsupport::TempTree tree;
};

TEST_F(HelpWindowTest, FindsTheTopicOfAContextNumber) {
  platform::ui::HelpWindow window(tree.Path("help"));
  EXPECT_TRUE(window.ShowContext(132992));
  EXPECT_EQ(window.CurrentUrl().fileName(), "tracking.html");
  EXPECT_EQ(window.CurrentUrl().fragment(), "132992");
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.UrlOfContext(4711).fragment(), "4711");
  EXPECT_FALSE(window.ShowContext(99));
}

TEST_F(HelpWindowTest, ShowsTheContents) {
  platform::ui::HelpWindow window(tree.Path("help"));
  EXPECT_TRUE(window.ShowContents());
  EXPECT_EQ(window.CurrentUrl().fileName(), "index.html");
  EXPECT_EQ(window.windowTitle(), "Velantra Help - Help Contents");
  EXPECT_TRUE(window.findChild<QTextBrowser *>()->toPlainText().contains("Contents"));
  EXPECT_TRUE(window.ShowContext(4711));
  auto *back = window.findChild<QPushButton *>("helpBack");
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  back->click();
  EXPECT_EQ(window.CurrentUrl().fileName(), "index.html");
  platform::ui::HelpWindow empty(tree.Path("nohelp"));
  EXPECT_FALSE(empty.ShowContents());
}

TEST(DesktopServices, CallsGoToTheInstalledServices) {
  int beeps = 0;
  std::vector<bool> cursor;
  std::vector<unsigned long> contexts;
  platform::DesktopServices previous =
      platform::SetDesktopServices({[&](bool on) { cursor.push_back(on); }, [&] { ++beeps; },
                                    [&](const platform::HelpRequest &request) {
                                      contexts.push_back(request.contents ? 0 : request.context);
                                      return true;
                                    }});
  platform::Beep();
  {
    platform::WaitCursor outer;
    platform::WaitCursor inner; // nested: one change each way
    EXPECT_TRUE(platform::WaitCursorShown());
  }
  platform::EndWaitCursor(); // unbalanced end is ignored
  EXPECT_FALSE(platform::WaitCursorShown());
  EXPECT_TRUE(platform::ShowHelpContents());
  EXPECT_TRUE(platform::ShowHelpContext(132992));
  platform::SetDesktopServices(previous);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(cursor, std::vector<bool>({true, false}));
  EXPECT_EQ(contexts, std::vector<unsigned long>({0, 132992}));
}

TEST(DesktopServices, WidgetServicesDriveTheRealCursorAndHelp) {
  platform::ui::InstallWidgetServices();
  platform::BeginWaitCursor();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  platform::EndWaitCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  platform::Beep();
  EXPECT_FALSE(platform::ShowHelpContext(4294967295ul)); // the real window, no such topic
  ASSERT_NE(platform::ui::ProgramHelpWindow(), nullptr);
  EXPECT_EQ(platform::ui::ProgramHelpWindow(), platform::ui::ProgramHelpWindow());
  platform::SetDesktopServices({});
  platform::SetMessageBoxResponder(nullptr);
}

} // namespace
