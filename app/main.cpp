#include "app/QrbApp.h"
#include "platform/ui/WidgetServices.h"
#include "profile/ui/NetworkLogonDlg.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velantra"));
  // The help window may outlive the main window; closing the main window ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::ui::InstallWidgetServices();
  profile::ui::InstallNetworkLogOnOpener();
  app::CQrbApp program;
  QObject::connect(&program, &app::CQrbApp::MainWindowClosed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  if (!program.InitInstance())
    return 1;
  return QApplication::exec();
}
