/*
 * Exercises the help window on a small tree of HTML pages, then the desktop services through which
 * the program reaches help, the wait cursor and the beep. A context number is found as an anchor
 * inside a page and becomes the fragment of the URL shown. The longest test opens nested modal
 * dialogs and checks that help still reacts beside them. The service tests first install recording
 * callbacks, then the real widget ones; both change process-wide state and must put it back before
 * they end.
 */
#include "platform/ui/HelpWindow.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetServices.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The page's title element feeds the window caption checked in the contents test.
    ASSERT_TRUE(tree.WriteFile("help/index.html", "<html><head><title>Help Contents</title></head>"
                                                  "<body><h1>Contents</h1></body></html>"));
    // The two anchors use different forms, a name attribute in double quotes and an id in single
    // quotes; the search must recognise both, and in a subfolder too.
    ASSERT_TRUE(tree.WriteFile("help/topics/tracking.html",
                               "<html><body><a name=\"132992\"></a><h2>Tracking</h2>"
                               "<h2 id='4711'>Other</h2></body></html>"));
    // Repeats the number 132992 in a second page, so the lookup has to choose; the tests expect
    // tracking.html.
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
  // A number without an anchor is reported as false.
  EXPECT_FALSE(window.ShowContext(99));
}

TEST_F(HelpWindowTest, ShowsTheContents) {
  platform::ui::HelpWindow window(tree.Path("help"));
  EXPECT_TRUE(window.ShowContents());
  EXPECT_EQ(window.CurrentUrl().fileName(), "index.html");
  // The caption is a fixed prefix followed by the title of the current page.
  EXPECT_EQ(window.windowTitle(), "Velantra Help - Help Contents");
  EXPECT_TRUE(window.findChild<QTextBrowser *>()->toPlainText().contains("Contents"));
  EXPECT_TRUE(window.ShowContext(4711));
  auto *back = window.findChild<QPushButton *>("helpBack");
  // Stops here rather than call through a null pointer if the button is renamed.
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  // The history holds the contents page and then the topic, so one step back lands on index.html.
  back->click();
  EXPECT_EQ(window.CurrentUrl().fileName(), "index.html");
  // A help folder that does not exist must lead to false from ShowContents.
  platform::ui::HelpWindow empty(tree.Path("nohelp"));
  EXPECT_FALSE(empty.ShowContents());
}

// Notes whether the window system last blocked or unblocked a window.
class BlockWatch : public QObject {
public:
  // The filter is declared after the window in the test, so it is destroyed first and never
  // outlives what it watches.
  explicit BlockWatch(QWidget *window) { window->installEventFilter(this); }
  bool blocked = false;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::WindowBlocked)
      blocked = true;
    else if (event->type() == QEvent::WindowUnblocked)
      blocked = false;
    // Returning false passes the event on, so watching does not change how the window behaves.
    return false;
  }
};

// Help opened beside a modal dialog (F1 there), or open before it, takes clicks and keys
// while the dialog stays open, and also when the dialog opens a message box of its own.
TEST_F(HelpWindowTest, StaysUsableBesideModalDialogs) {
  // Both orders matter: a window already open gets blocked when a modal dialog starts, while one
  // opened later starts out beside a running dialog.
  for (const bool openedFirst : {false, true}) {
    SCOPED_TRACE(openedFirst ? "open before the dialog" : "opened from the dialog");
    platform::ui::HelpWindow window(tree.Path("help"));
    BlockWatch watch(&window);
    if (openedFirst) {
      ASSERT_TRUE(window.ShowContext(4711));
    }
    QDialog dialog;
    // The driver picks its step by object name, so these names must match the ones given to Then.
    dialog.setObjectName("d1");
    QDialog box(&dialog);
    box.setObjectName("d2");
    // The flags start at the failing value, so a step that never ran cannot pass for a success.
    bool blockedBeside = true, blockedUnderBox = true, boxShown = false;
    QUrl afterContents;
    testsupport::ModalDriver driver;
    driver.Then("d1", [&](QDialog *shown) {
      if (!openedFirst)
        window.ShowContext(4711);
      // Lets pending block and unblock events arrive before the flag is read.
      QCoreApplication::processEvents();
      blockedBeside = watch.blocked;
      QTest::mouseClick(window.findChild<QPushButton *>("helpContents"), Qt::LeftButton);
      afterContents = window.CurrentUrl();
      // Runs a nested event loop that ends when the "d2" step rejects the box; the outer dialog is
      // closed after that.
      box.exec();
      shown->reject();
    });
    driver.Then("d2", [&](QDialog *shown) {
      boxShown = true;
      QCoreApplication::processEvents();
      blockedUnderBox = watch.blocked;
      shown->reject();
    });
    // The steps above are merely registered until this call; they run inside its event loop.
    dialog.exec();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(blockedBeside);
    EXPECT_FALSE(blockedUnderBox);
    EXPECT_EQ(afterContents.fileName(), "index.html");
    EXPECT_TRUE(window.isVisible()); // the dialog's end leaves help open
    QCoreApplication::processEvents();
    // A transient parent would tie help to the dialog's window, so none may remain after the
    // dialog has closed.
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
  }
}

TEST_F(HelpWindowTest, ClosesWithItsButtonEscapeAndCtrlW) {
  platform::ui::HelpWindow window(tree.Path("help"));
  // The keys go to the text browser, where the focus normally is, so the shortcuts must work from
  // a child and not just from the window itself.
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(window.findChild<QPushButton *>("helpClose"), Qt::LeftButton); },
      [&] { QTest::keyClick(window.findChild<QTextBrowser *>(), Qt::Key_Escape); },
      [&] { QTest::keyClick(window.findChild<QTextBrowser *>(), Qt::Key_W, Qt::ControlModifier); },
  };
  for (const auto &close : ways) {
    // Each way starts from a visible window; the same window is shown again after being closed.
    ASSERT_TRUE(window.ShowContents());
    close();
    EXPECT_FALSE(window.isVisible());
  }
}

TEST(DesktopServices, CallsGoToTheInstalledServices) {
  int beeps = 0;
  std::vector<bool> cursor;
  std::vector<unsigned long> contexts;
  // The callbacks capture locals by reference, so the previous services are put back before this
  // function returns.
  platform::DesktopServices previous =
      platform::SetDesktopServices({[&](bool on) { cursor.push_back(on); }, [&] { ++beeps; },
                                    [&](const platform::HelpRequest &request) {
                                      // A contents request is noted as 0, which keeps it apart
                                      // from the topic number used below.
                                      contexts.push_back(request.contents ? 0 : request.context);
                                      return true;
                                    }});
  platform::Beep();
  {
    platform::WaitCursor outer;
    platform::WaitCursor inner; // nested: one change each way
    EXPECT_TRUE(platform::WaitCursorShown());
  }
  // If this extra end were counted, the depth would fall below zero and the next wait cursor might
  // not appear.
  platform::EndWaitCursor(); // unbalanced end is ignored
  EXPECT_FALSE(platform::WaitCursorShown());
  EXPECT_TRUE(platform::ShowHelpContents());
  EXPECT_TRUE(platform::ShowHelpContext(132992));
  platform::SetDesktopServices(previous);
  EXPECT_EQ(beeps, 1);
  // Two nested cursors and one surplus end give one switch on and one switch off.
  EXPECT_EQ(cursor, std::vector<bool>({true, false}));
  EXPECT_EQ(contexts, std::vector<unsigned long>({0, 132992}));
}

TEST(DesktopServices, WidgetServicesDriveTheRealCursorAndHelp) {
  platform::ui::InstallWidgetServices();
  platform::BeginWaitCursor();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  platform::EndWaitCursor();
  // The override is removed from the application's stack, not replaced by an arrow cursor.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  platform::Beep();
  EXPECT_FALSE(platform::ShowHelpContext(4294967295ul)); // the real window, no such topic
  ASSERT_NE(platform::ui::ProgramHelpWindow(), nullptr);
  // Repeated calls return the same window, so the program shares one.
  EXPECT_EQ(platform::ui::ProgramHelpWindow(), platform::ui::ProgramHelpWindow());
  // InstallWidgetServices also sets the message box responder, so both settings are cleared for
  // later tests.
  platform::SetDesktopServices({});
  platform::SetMessageBoxResponder(nullptr);
}

} // namespace
