/*
 * Ties the help contexts the program asks for to the help pages built into it. A context is a base
 * plus a command or dialog number; HelpWindow turns it into the URL of a page and an anchor, and
 * an empty URL means there is no topic. Two of the tests then read the page itself and cut out the
 * text after the anchor, so they depend on how the pages write their anchors and headings.
 */
#include "AppFixture.h"
#include "app/CommandIds.h"
#include "app/MenuTable.h"
#include "platform/ui/HelpWindow.h"
#include "profile/ui/CPortsDlg.h"

#include <QFile>

namespace {

// Every context the program can ask for has a topic in the help that ships with it.
TEST(HelpTopicsTest, EveryWindowAndCommandHasATopic) {
  platform::ui::HelpWindow help;
  QList<unsigned long> contexts = {app::kHelpMainFrame, app::kHelpCommandBase + app::kCmdHelpUsing};
  for (int dialog : {1800, 1810, 1620, 1660, 1665, 1570, 1670, 1851, 1750, 2400})
    contexts.append(app::kHelpResourceBase + static_cast<unsigned long>(dialog));
  // Taken from the menu table itself, so a menu item added later without a topic fails here with
  // its context number.
  for (const app::MenuItemEntry &item : app::MainMenuItems())
    contexts.append(app::kHelpCommandBase + static_cast<unsigned long>(item.id));
  for (int id : {app::kCmdFileNew, app::kCmdFileOpen, app::kCmdFileSave, app::kCmdFilePrint})
    contexts.append(app::kHelpCommandBase + static_cast<unsigned long>(id));
  for (unsigned long context : contexts)
    EXPECT_FALSE(help.UrlOfContext(context).isEmpty()) << context;
  EXPECT_TRUE(help.ShowContents());
}

// Shift+F1 on a service's toolbar button shows a short section; each one leads on to the
// topic of the window the service opens.
TEST(HelpTopicsTest, EachServiceSectionLinksToItsWindowsTopic) {
  platform::ui::HelpWindow help;
  const struct {
    int command;
    int dialog;
  } services[] = {
      {app::kCmdPackageTracking, 1670},  {app::kCmdDeliveryConfirmation, 1851},
      {app::kCmdTimeInTransit, 1830},    {app::kCmdReferenceTracking, 1680},
      {app::kCmdShipmentTracking, 1710}, {app::kCmdRequestForInformation, 1850},
  };
  for (const auto &service : services) {
    const QUrl section =
        help.UrlOfContext(app::kHelpCommandBase + static_cast<unsigned long>(service.command));
    const QUrl window =
        help.UrlOfContext(app::kHelpResourceBase + static_cast<unsigned long>(service.dialog));
    ASSERT_FALSE(section.isEmpty()) << service.command;
    ASSERT_FALSE(window.isEmpty()) << service.dialog;
    // The colon turns the URL's path into a Qt resource name, which QFile can open directly.
    QFile file(QLatin1Char(':') + section.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << section.toString().toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    const qsizetype start = html.indexOf(QStringLiteral("name=\"%1\"").arg(section.fragment()));
    ASSERT_GE(start, 0);
    // The section ends at the next "<h2", or at the end of the page when none follows. Its anchor
    // must therefore stand after the start of its own heading tag, or the cut would end at once.
    const QString text = html.mid(start, html.indexOf(QLatin1String("<h2"), start) - start);
    // The link must name the page as well as the anchor, even when both topics are on one page.
    const QString link = window.fileName() + QLatin1Char('#') + window.fragment();
    EXPECT_TRUE(text.contains(QStringLiteral("href=\"%1\"").arg(link)))
        << service.command << " should link to " << link.toStdString();
  }
}

// F1 in the Ports dialog opens its own topic, which tells that OK writes at once.
TEST_F(AppFixture, PortsDialogHasItsOwnTopic) {
  profile::ui::CPortsDlg ports(nullptr, 2400, {});
  ports.show();
  QApplication::setActiveWindow(&ports);
  QTest::keyClick(&ports, Qt::Key_F1);
  ASSERT_EQ(helpRequests.size(), 1);
  // The fixture's showHelp records the context that F1 asked for, or 0 for the contents.
  const unsigned long own = helpRequests.front();
  EXPECT_NE(own, app::kHelpResourceBase + 1670ul); // Package Tracking's
  platform::ui::HelpWindow help;
  const QUrl topic = help.UrlOfContext(own);
  ASSERT_FALSE(topic.isEmpty()) << own;
  QFile file(QLatin1Char(':') + topic.path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const qsizetype start = html.indexOf(QStringLiteral("name=\"%1\"").arg(topic.fragment()));
  ASSERT_GE(start, 0);
  // This topic runs to the next "<h1", so its subsections are searched too.
  const QString text = html.mid(start, html.indexOf(QLatin1String("<h1"), start) - start);
  EXPECT_TRUE(text.contains(QStringLiteral("at once"))) << text.toStdString();
}

} // namespace
