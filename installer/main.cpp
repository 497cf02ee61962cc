/*
 * Reads the command line and then takes one of two paths: it removes the user's menu entries and
 * ends, or it starts the widget application and hands control to the installation's Run. The value
 * either path returns becomes the exit status of the process.
 */
#include "installer/InstallSession.h"
#include "installer/InstallTexts.h"
#include "installer/ui/CInstallApp.h"
#include "platform/CommandLine.h"
#include "platform/ui/WidgetServices.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv) {
  platform::CommandLine line("qrb-install",
                             QStringLiteral("Sets up a Velantra installation: its directory, first "
                                            "user and menu entry."));
  const QCommandLineOption remove(
      QStringLiteral("remove"),
      QStringLiteral("Takes your Velantra menu entries away; the installations and their data "
                     "stay where they are."));
  line.Parser().addOption(remove);
  if (const std::optional<int> status = line.Process(argc, argv))
    return *status;
  // Handled before the QApplication is constructed, because constructing it fails without a
  // display, and removal reports on standard output instead of in a window.
  if (line.Parser().isSet(remove))
    return installer::ReportRemoval(installer::RemoveMenuEntries());
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(installer::kAppTitle));
  QApplication::setApplicationVersion(platform::ProgramVersion());
  QGuiApplication::setDesktopFileName(QStringLiteral("velantra-install"));
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(installer::kIconResource)));
  platform::ui::InstallWidgetServices();
  installer::ui::CInstallApp program;
  return program.Run();
}
