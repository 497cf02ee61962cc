/*
 * Takes the instance lock, keeps it for the life of the application object, and runs the main
 * dialog modally over the backdrop; cancelling the dialog still returns 0.
 */
#include "installer/ui/CInstallApp.h"

#include "installer/InstallTexts.h"
#include "installer/ui/CInstallDlg.h"
#include "installer/ui/CInstallFrame.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

#include <utility>

namespace installer::ui {

CInstallApp::CInstallApp(QString mediumDirectory, QString lockPath)
    : medium_(mediumDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : std::move(mediumDirectory)),
      lock_(lockPath) {}

int CInstallApp::Run() {
  if (!lock_.Acquire()) {
    platform::ShowMessage(QString::fromLatin1(kSecondCopyText), QString::fromLatin1(kAppTitle));
    return 1;
  }
  CInstallFrame backdrop;
  backdrop.show();
  {
    // The inner scope destroys the dialog, a child of the backdrop, before its parent closes.
    CInstallDlg dialog(medium_, &backdrop);
    dialog.exec();
  }
  backdrop.close();
  return 0;
}

} // namespace installer::ui
