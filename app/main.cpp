#include "app/CQrbApp.h"
#include "platform/CommandLine.h"
#include "platform/CoreDumps.h"
#include "platform/ui/WidgetServices.h"
#include "profile/ui/CNetworkLogonDlg.h"

#include <QApplication>

int main(int argc, char **argv) {
  // Before anything is read: the log-on password must never end up in a core file.
  platform::KeepMemoryOutOfCoreDumps();
  platform::CommandLine line("qrb",
                             QStringLiteral("Velantra, the parcel carrier's customer workstation "
                                            "client. Runs in its installation directory; start it "
                                            "from its menu entry."));
  if (const std::optional<int> status = line.Process(argc, argv))
    return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velantra"));
  QApplication::setApplicationVersion(platform::ProgramVersion());
  // The menu entry the installer writes; launchers match the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("velantra-qrb-velantra-velantra"));
  // The help window may outlive the main window; closing the main window ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::ui::InstallWidgetServices();
  profile::ui::InstallNetworkLogOnOpener();
  app::CQrbApp program;
  QObject::connect(&program, &app::CQrbApp::MainWindowClosed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  if (!program.InitInstance())
    return 1;
  const int status = QApplication::exec();
  return status != 0 ? status : program.ExitStatus();
}
