#pragma once
// Installs the widget-backed desktop services: real message boxes, the wait cursor, the
// beep and the help window. The programs call it once after creating their QApplication.
#include <QString>

namespace platform::ui {

// Installs message boxes, cursor, beep and help (help from ":/help/").
void InstallWidgetServices();

} // namespace platform::ui
