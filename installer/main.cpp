/*
 * Sets up Qt and the widget services, then runs the installer, whose result becomes the exit code.
 */
#include "installer/InstallSession.h"
#include "installer/InstallTexts.h"
#include "installer/ui/InstallApp.h"
#include "platform/ui/WidgetServices.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(installer::kAppTitle));
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(installer::kIconResource)));
  platform::ui::InstallWidgetServices();
  // Needs the QApplication above: the default medium directory comes from applicationDirPath().
  installer::ui::CInstallApp program;
  return program.Run();
}
