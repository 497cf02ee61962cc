#pragma once
// The installer program: refuses a second copy, shows the backdrop and runs the main dialog.
#include "installer/InstanceLock.h"

#include <QString>

namespace installer::ui {

class CInstallApp {
public:
  // mediumDirectory holds the files to copy (the installer's own directory by default).
  explicit CInstallApp(QString mediumDirectory = {},
                       QString lockPath = InstanceLock::DefaultPath());

  // Runs the whole installation; 0 when the main dialog ran, 1 when another copy runs.
  int Run();

private:
  QString medium_;
  InstanceLock lock_;
};

} // namespace installer::ui
