#include "installer/InstallSession.h"
#include "installer/InstallTexts.h"
#include "installer/ui/InstallApp.h"
#include "platform/CommandLine.h"
#include "platform/ui/WidgetServices.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv) {
  platform::CommandLine line("qrb-install",
                             QStringLiteral("Sets up a Velantra installation: its directory, first "
                                            "user and menu entry."));
  if (const std::optional<int> status = line.Process(argc, argv))
    return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(installer::kAppTitle));
  QApplication::setApplicationVersion(platform::ProgramVersion());
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(installer::kIconResource)));
  platform::ui::InstallWidgetServices();
  installer::ui::CInstallApp program;
  return program.Run();
}
