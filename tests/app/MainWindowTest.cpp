/*
 * Exercises the main window as a user meets it (menus, toolbar, shortcuts, status bar, sizes,
 * pictures, help) and then the routing of its commands. MainWindowTest shows a bare CMainFrame
 * whose command handler only appends ids to a list, so a test sees what the window sends out while
 * nothing is run. An empty list thus means the frame handled the input itself or dropped it, and
 * help is checked separately through helpRequests. CommandTest takes the other half: it hands ids
 * straight to RouteCommand with a CQrbApp and a frame in the context, and looks at the help
 * topics, files, beeps and message boxes that result.
 */
#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CQrbView.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/MenuTable.h"
#include "platform/ui/FileDialog.h"
#include "responses/ui/BatchFiles.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of the menu bar read from left to right and top to bottom; the position of a row counts
// as much as its contents, since rows are compared by index.
struct ExpectedItem {
  const char *menu;
  const char *text; // "-" for a separator
  // 0 for a separator, the same value the test puts in for one instead of reading its action data.
  int id;
  // Compared with the action's status tip, the text the status bar shows for the item.
  const char *prompt;
};

// Menu 1920 as users see it.
const ExpectedItem kExpectedMenu[] = {
    {"&Services", "&Package Tracking", 2070,
     "Track Packages Shipped By Terravelox, Next Day, Second Day Air"},
    {"&Services", "&Delivery Confirmation", 2040,
     "Track Packages Shipped By Delivery Confirmation "},
    {"&Services", "&Time In Transit", 2160, "Displays The Delivery Time Between Two Points"},
    {"&Services", "&Reference Number Tracking", 2090,
     "Track Packages By Shipper Reference Number "},
    {"&Services", "&Shipment Tracking", 2150, "Tracks Contracted Hundred Weight Shipments"},
    {"&Services", "Request &For Information", 2100,
     "Enter A Tracer To Find The Status Of A Package"},
    {"&Services", "&Info", 2050, "General QRB Information"},
    {"&Services", "-", 0, ""},
    {"&Services", "E&xit", 57665, "Quit the application"},
    {"S&ettings", "&Communications...", 2120, "Phone Number and Modem Settings"},
    {"S&ettings", "&System Settings...", 2140, "Display, Change or Add a User ID"},
    {"S&ettings", "-", 0, ""},
    {"S&ettings", "St&atus Bar", 59393, "Show or hide the status bar"},
    {"S&ettings", "&Toolbar", 59392, "Show or hide the toolbar"},
    // Menus of our own come before Help, which stays last.
    {"&File", "&Open...", 57601, "Open a saved batch of replies"},
    {"&File", "Save &As...", 57603, "Save the replies of the last batch"},
    {"&File", "-", 0, ""},
    {"&File", "&History...", 2330, "Find the replies kept in the tracking history"},
    {"&Line", "&Hang Up", 2310, "Hang up the modem line now"},
    {"&Line", "-", 0, ""},
    {"&Line", "Line &Monitor", 2320, "Show the dialogue with the modem and the host as it happens"},
    {"&Help", "&Contents", 57666, "List Help topics"},
    {"&Help", "&Using Help", 57667, "Display instructions about how to use help"},
    {"&Help", "-", 0, ""},
    {"&Help", "&About Velantra..", 57664,
     "Display program information, version number and copyright"},
};

class MainWindowTest : public AppFixture {
protected:
  // The size is set before show(), and SizesIncludeTheFrameOnceItIsKnown counts on these 640 x 480
  // to work out what the window's frame takes away.
  void SetUp() override {
    AppFixture::SetUp();
    frame = std::make_unique<app::CMainFrame>();
    frame->SetCommandHandler([this](int id) { commands.append(id); });
    frame->resize(640, 480);
    frame->show();
  }
  // The hang-up callback is emptied first because a test may have set one that calls through
  // frame, and reset() already makes frame null before it destroys the window. The window goes
  // before the base fixture is taken down.
  void TearDown() override {
    frame->SetExitHangUp({});
    frame.reset();
    AppFixture::TearDown();
  }
  std::unique_ptr<app::CMainFrame> frame;
  // Ids in the order the handler received them, so comparing the whole list also catches a command
  // sent twice.
  QList<int> commands;
};

// Flattens the menu bar into parallel lists and compares them row by row. The texts are kept as
// QString copies beside seen, whose own pointers stay null: a const char pointer into a temporary
// conversion would dangle. Only the id is read from seen.
TEST_F(MainWindowTest, MenuMatchesItsTableItemForItem) {
  std::vector<ExpectedItem> seen;
  std::vector<QString> titles, texts, prompts;
  for (QAction *top : frame->menuBar()->actions()) {
    for (QAction *item : top->menu()->actions()) {
      titles.push_back(top->text());
      texts.push_back(item->isSeparator() ? QStringLiteral("-") : item->text());
      prompts.push_back(item->statusTip());
      seen.push_back({nullptr, nullptr, item->isSeparator() ? 0 : item->data().toInt(), nullptr});
    }
  }
  // Must stop the test on a mismatch, because the loop below uses the index of seen on
  // kExpectedMenu and would run past its end if the menu had an extra item.
  ASSERT_EQ(seen.size(), std::size(kExpectedMenu));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(kExpectedMenu[i].text);
    EXPECT_EQ(titles[i], QString::fromLatin1(kExpectedMenu[i].menu));
    EXPECT_EQ(texts[i], QString::fromLatin1(kExpectedMenu[i].text));
    EXPECT_EQ(seen[i].id, kExpectedMenu[i].id);
    EXPECT_EQ(prompts[i], QString::fromLatin1(kExpectedMenu[i].prompt));
  }
}

// Triggering a checkable action flips its check mark, so one trigger hides a bar and the next
// brings it back. A widget counts as visible only while its window is, which is why this needs the
// frame shown by SetUp.
TEST_F(MainWindowTest, BarTogglesCarryACheckMarkAndHideTheirBar) {
  QAction *toolbar = frame->Action(app::kCmdViewToolbar);
  QAction *status = frame->Action(app::kCmdViewStatusBar);
  ASSERT_TRUE(toolbar->isCheckable() && toolbar->isChecked());
  ASSERT_TRUE(status->isCheckable() && status->isChecked());
  toolbar->trigger();
  status->trigger();
  EXPECT_FALSE(frame->ToolBar()->isVisible());
  EXPECT_FALSE(frame->statusBar()->isVisible());
  toolbar->trigger();
  EXPECT_TRUE(frame->ToolBar()->isVisible());
  EXPECT_TRUE(commands.isEmpty()); // the frame handles these itself
}

// The order is the toolbar's own and differs from the Services menu: here 2150 comes before 2090,
// and Exit comes before Info.
TEST_F(MainWindowTest, ToolbarHasEightButtonsInOrderAtTheirSize) {
  const int expected[] = {2070, 2040, 2160, 2150, 2090, 2100, 57665, 2050};
  const QList<QAction *> actions = frame->ToolBar()->actions();
  ASSERT_EQ(actions.size(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(actions[i]->data().toInt(), expected[i]);
    EXPECT_FALSE(actions[i]->isSeparator());
    QWidget *button = frame->ToolBar()->widgetForAction(actions[i]);
    // 80 x 65 at the desktop font the buttons were drawn for, all alike at any other.
    EXPECT_EQ(button->size(), frame->ToolBar()->widgetForAction(actions[0])->size());
    // A lower bound rather than an exact size, as a larger desktop font makes the buttons grow.
    EXPECT_GE(button->width(), 80);
    EXPECT_GE(button->height(), 65);
    EXPECT_FALSE(actions[i]->icon().isNull());
  }
  EXPECT_EQ(frame->ToolBar()->iconSize(), QSize(74, 46)); // the label goes under it
  // The third button stands for 2160 in the list above; one click has to send that id exactly
  // once.
  QTest::mouseClick(frame->ToolBar()->widgetForAction(actions[2]), Qt::LeftButton);
  EXPECT_EQ(commands, QList<int>{2160});
}

TEST_F(MainWindowTest, AcceleratorsReachTheirCommands) {
  struct Key {
    QKeySequence key;
    int id;
    // Whether the action is enabled. A disabled one must still exist and carry its shortcut.
    bool handled;
  };
  const Key keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_N), 57600, true},
      {QKeySequence(Qt::CTRL | Qt::Key_O), 57601, true},
      {QKeySequence(Qt::CTRL | Qt::Key_S), 57603, true},
      {QKeySequence(Qt::CTRL | Qt::Key_P), 57607, true},
      {QKeySequence(Qt::CTRL | Qt::Key_C), 57634, false},
      {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634, false},
      {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637, false},
      {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643, false},
      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635, false},
      {QKeySequence(Qt::Key_F6), 57680, false},
      {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681, false},
  };
  for (const Key &key : keys) {
    SCOPED_TRACE(key.key.toString().toStdString());
    QAction *action = frame->Action(key.id);
    ASSERT_NE(action, nullptr);
    // Looks for the key among several, since one command can have more than one: 57634 answers to
    // both Ctrl+C and Ctrl+Insert.
    EXPECT_TRUE(action->shortcuts().contains(key.key));
    EXPECT_EQ(action->isEnabled(), key.handled);
  }
  // F1 and Shift+F1 are help, handled by the frame.
  EXPECT_TRUE(frame->Action(57669)->shortcuts().contains(QKeySequence(Qt::Key_F1)));
  EXPECT_TRUE(frame->Action(57668)->shortcuts().contains(QKeySequence(Qt::SHIFT | Qt::Key_F1)));
}

TEST_F(MainWindowTest, StatusBarShowsIdleTextPromptsAndLockPanes) {
  EXPECT_EQ(frame->MessagePane()->text(), QStringLiteral("For Help, press F1"));
  // Stands in for the pointer resting on a menu item: Qt passes an item's prompt to the window as
  // this event, and an empty tip takes the prompt away again.
  QStatusTipEvent tip(QStringLiteral("Quit the application"));
  QApplication::sendEvent(frame.get(), &tip);
  EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Quit the application"));
  QStatusTipEvent clear{QString()};
  QApplication::sendEvent(frame.get(), &clear);
  EXPECT_TRUE(frame->MessagePane()->isVisible());

  EXPECT_EQ(frame->IndicatorPane(0)->objectName(), QStringLiteral("CAP"));
  EXPECT_EQ(frame->IndicatorPane(1)->objectName(), QStringLiteral("NUM"));
  EXPECT_EQ(frame->IndicatorPane(2)->objectName(), QStringLiteral("SCRL"));
  QWindow *window = frame->windowHandle();
  // The lock key turns the pane on, then a lower-case letter typed without Shift turns it off, so
  // the pane follows what typing shows and not just a count of key presses.
  QTest::keyClick(window, Qt::Key_CapsLock);
  EXPECT_EQ(frame->IndicatorPane(0)->text(), QStringLiteral("CAP"));
  QTest::keyClick(window, Qt::Key_A, Qt::NoModifier); // typed 'a': caps is off after all
  EXPECT_EQ(frame->IndicatorPane(0)->text(), QString());
  QTest::keyClick(window, Qt::Key_ScrollLock);
  EXPECT_EQ(frame->IndicatorPane(2)->text(), QStringLiteral("SCRL"));
}

TEST_F(MainWindowTest, SizesIncludeTheFrameOnceItIsKnown) {
  // The shown window's frame, whatever it is, comes off the sizes it was given; only the
  // toolbar keeps its width, so that every button shows.
  EXPECT_EQ(frame->frameGeometry().height(), 480);
  // The toolbar's width wins when it is larger than what is left of 640 after the side borders.
  EXPECT_EQ(frame->width(), std::max(640 - (frame->frameGeometry().width() - frame->width()),
                                     frame->ToolBar()->sizeHint().width()));
  // Margins are left, top, right, bottom. With 4, 24, 4, 4 the height becomes 480 - 28 = 452 and
  // the minimum 480 - 8 = 472 by 400 - 28 = 372. The width stays 640 instead of 632, as eight
  // buttons of at least 80 already need 640.
  struct Case {
    QMargins frame;
    QSize size, minimum;
  };
  const Case cases[] = {
      {QMargins(), QSize(640, 480), QSize(480, 400)},
      {QMargins(4, 24, 4, 4), QSize(640, 452), QSize(472, 372)},
      {QMargins(1, 30, 2, 3), QSize(640, 447), QSize(477, 367)},
  };
  for (const Case &c : cases) {
    // Left unshown, so the margins given to FitFrame are the only ones that act on it.
    app::CMainFrame framed;
    framed.resize(640, 480);
    framed.FitFrame(c.frame);
    EXPECT_EQ(framed.size(), c.size);
    EXPECT_EQ(framed.minimumSize(), c.minimum);
    // Taken off a second time, the margins 4, 24, 4, 4 would shrink the height from 452 to 424.
    framed.FitFrame(c.frame); // once only, though the frame reports again
    EXPECT_EQ(framed.size(), c.size);
    EXPECT_EQ(framed.minimumSize(), c.minimum);
  }
}

TEST_F(MainWindowTest, WindowHasIconMinimumSizeAndBackdrop) {
  // Set once the window opens: the program's picture, not an empty fallback.
  const QIcon program(QStringLiteral(":/app/velantra.svg"));
  // Compares rendered pixels because QIcon has no equality of its own.
  EXPECT_EQ(frame->windowIcon().pixmap(32).toImage(), program.pixmap(32).toImage());
  // Frame included, as the window manager's drag sees it.
  EXPECT_EQ(frame->minimumSize() + (frame->frameGeometry().size() - frame->size()),
            QSize(480, 400));
  const QPixmap &backdrop = frame->View()->Backdrop();
  // The size is in device-independent units, so it holds at other pixel ratios too.
  EXPECT_EQ(backdrop.deviceIndependentSize(), QSizeF(640, 480));
  // Painted unscaled at the top-left corner: the view's pixels are the picture's.
  const QImage shown = frame->View()->grab().toImage();
  const QImage picture = backdrop.toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(50, 40), QPoint(200, 100)})
    EXPECT_EQ(shown.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
}

// On a screen with twice the pixels (QT_SCALE_FACTOR=2) toolbar pictures and backdrop are
// drawn from their SVGs at that ratio, not enlarged from the 1x picture.
TEST_F(MainWindowTest, PicturesAreSharpAtTwiceThePixelRatio) {
  QAction *tracking = frame->Action(app::kCmdPackageTracking);
  // Asks for 74 x 46 at ratio 2, which has to give 148 x 92 real pixels.
  const QPixmap button = tracking->icon().pixmap(QSize(74, 46), 2.0);
  EXPECT_EQ(button.size(), QSize(148, 92));
  QImage direct(148, 92, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the transparent parts of the drawing would let them
  // show.
  direct.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is read for the comparison.
    QPainter painter(&direct);
    QSvgRenderer(QStringLiteral(":/toolbar/package-tracking.svg")).render(&painter);
  }
  // Brought to the same format first, since images in different formats do not compare equal.
  EXPECT_EQ(button.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct);

  const QPixmap backdrop = app::LoadBackdrop(2.0);
  EXPECT_EQ(backdrop.size(), QSize(1280, 960));
  EXPECT_EQ(backdrop.deviceIndependentSize(), QSizeF(640, 480));
}

// Walks through the ways out of context help: a click on a button asks for that command's topic, a
// click on the view falls back to the main topic 132992, and Escape leaves without asking for
// anything. Three requests are therefore left at the end, the first from the plain help command.
TEST_F(MainWindowTest, HelpKeysOpenTheMainTopicOrTheClickedCommand) {
  frame->Execute(app::kCmdHelp);
  ASSERT_EQ(helpRequests, QList<unsigned long>{132992});
  frame->Execute(app::kCmdContextHelp);
  ASSERT_TRUE(frame->InContextHelpMode());
  QWidget *button = frame->ToolBar()->widgetForAction(frame->Action(2100));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(frame->InContextHelpMode());
  // A command's topic is 0x10000 plus its id, here 65536 + 2100 = 67636. value() gives 0 for a
  // missing entry, so a request that never came fails the check instead of reading past the list.
  EXPECT_EQ(helpRequests.value(1), 0x10000ul + 2100);
  EXPECT_TRUE(commands.isEmpty()); // the click named the topic, it did not run the command
  frame->Execute(app::kCmdContextHelp);
  QTest::mouseClick(frame->View(), Qt::LeftButton);
  EXPECT_EQ(helpRequests.value(2), 132992ul);
  frame->Execute(app::kCmdContextHelp);
  QTest::keyClick(frame->View(), Qt::Key_Escape);
  EXPECT_FALSE(frame->InContextHelpMode());
  EXPECT_EQ(helpRequests.size(), 3);
}

// Shift+F1, then a click on a toolbar button as the window system delivers it (to the
// window first, then to the button): the help opens at that service's section.
// While Exit hangs up, window events still flow (the window repaints), but no menu item,
// key or toolbar button starts anything.
TEST_F(MainWindowTest, NoCommandStartsWhileExitHangsUp) {
  // Tries from inside the hang-up to start a command by its action, which would show in commands,
  // and by F1, which would show in helpRequests.
  frame->SetExitHangUp([this] {
    frame->Action(app::kCmdPackageTracking)->trigger();
    QTest::keyClick(frame->windowHandle(), Qt::Key_F1);
  });
  frame->close();
  EXPECT_TRUE(commands.isEmpty());
  EXPECT_TRUE(helpRequests.isEmpty());
}

TEST_F(MainWindowTest, ShiftF1AndAClickOnAToolbarButtonOpenThatServicesSection) {
  for (const int id :
       {app::kCmdPackageTracking, app::kCmdDeliveryConfirmation, app::kCmdTimeInTransit}) {
    SCOPED_TRACE(id);
    // Emptied on each pass so that the check at the end can demand exactly one request for this
    // button.
    helpRequests.clear();
    QTest::keyClick(frame->windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(frame->InContextHelpMode());
    QWidget *button = frame->ToolBar()->widgetForAction(frame->Action(id));
    // The click goes to the window and not to the button, so the button's centre has to be given
    // in the window's coordinates.
    const QPoint inWindow = button->mapTo(frame.get(), button->rect().center());
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_FALSE(frame->InContextHelpMode());
    EXPECT_EQ(helpRequests, QList<unsigned long>{0x10000ul + static_cast<unsigned long>(id)});
  }
  EXPECT_TRUE(commands.isEmpty());
}

TEST_F(MainWindowTest, F1OnAHighlightedMenuItemExplainsThatCommand) {
  QMenu *settings = nullptr;
  // Finds the menu by the action it holds, which keeps working if its title changes.
  for (QAction *top : frame->menuBar()->actions())
    if (top->menu()->actions().contains(frame->Action(app::kCmdSystemSettings)))
      settings = top->menu();
  ASSERT_NE(settings, nullptr);
  // popup() returns at once, where exec() would block until the menu closed and the key could not
  // be sent.
  settings->popup(QPoint(10, 10));
  settings->setActiveAction(frame->Action(app::kCmdSystemSettings));
  QTest::keyClick(settings, Qt::Key_F1);
  EXPECT_EQ(helpRequests, QList<unsigned long>{0x10000 + 2140});
  EXPECT_FALSE(settings->isVisible());
  EXPECT_TRUE(commands.isEmpty());
}

// Guards against a command that can be chosen but has no entry to run it: a new menu item needs a
// row in CommandTable() too, unless the frame handles it as it does the two bar toggles.
TEST_F(MainWindowTest, EveryMenuToolbarAndKeyCommandIsInTheCommandTable) {
  QList<int> routed;
  for (const app::CommandEntry &entry : app::CommandTable())
    routed.append(entry.id);
  for (const app::MenuItemEntry &item : app::MainMenuItems()) {
    if (item.id == app::kCmdViewToolbar || item.id == app::kCmdViewStatusBar)
      continue; // the frame toggles its bars itself
    EXPECT_TRUE(routed.contains(item.id)) << item.id;
  }
  // 57600, 57607 and 57670 have no row in kExpectedMenu, so they are named here in addition to the
  // menu's items.
  for (int id : {57600, 57601, 57603, 57607, 57670})
    EXPECT_TRUE(routed.contains(id)) << id;
}

class CommandTest : public AppFixture {};

TEST_F(CommandTest, HelpCommandsOpenTheirTopics) {
  app::CQrbApp program;
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  for (int id : {app::kCmdInfo, app::kCmdHelpIndex, app::kCmdHelpUsing, app::kCmdDefaultHelp})
    EXPECT_TRUE(app::RouteCommand(id, context));
  // One request per command in the order routed: Info opens 132992, the index and default help
  // both give 0, and Using Help gives 0x10000 plus its own id. The parentheses keep the commas in
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(helpRequests, (QList<unsigned long>{132992, 0, 0x10000 + 57667, 0}));
}

// New and Print have nothing to work on: they touch no file, Print beeps. Save As before any
// batch was shown says so; Open whose dialog is cancelled opens nothing.
TEST_F(CommandTest, DocumentCommandsTouchNoFileUntilThereIsABatch) {
  app::CQrbApp program;
  app::CMainFrame frame;
  app::CommandContext context{program, &frame};
  // The last shown batch is kept outside program and frame, so one left by an earlier test has to
  // be dropped for Save to find none.
  responses::ui::ForgetShownBatch();
  // Lists the names directly under the test's folder, hidden ones included, to be compared before
  // and after the commands.
  const auto entries = [this] {
    return QDir(tree.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  };
  const QStringList before = entries();
  QList<platform::ui::FileDialogMode> asked;
  // The chooser is shared by the whole program, so the previous one is kept and put back once the
  // commands have run; this one holds a reference to a local list.
  const platform::ui::FileChooser previous =
      platform::ui::SetFileChooser([&asked](QWidget *, const platform::ui::FileQuestion &question) {
        // Records which kind of dialog was asked for; the empty path returned next counts as a
        // cancel.
        asked << question.mode;
        return QString();
      });
  for (int id : {app::kCmdFileNew, app::kCmdFileOpen, app::kCmdFileSave, app::kCmdFilePrint})
    EXPECT_TRUE(app::RouteCommand(id, context));
  platform::ui::SetFileChooser(previous);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(beeps, 1); // Print
  // Only Open got as far as asking for a file: Save finds no batch and shows its message instead
  // of a dialog.
  EXPECT_EQ(asked, QList<platform::ui::FileDialogMode>{platform::ui::FileDialogMode::Open});
  // Stops here if there is no box, because the next line reads the first one.
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("There is no batch of replies to save yet."));
}

} // namespace
