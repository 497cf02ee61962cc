#pragma once
// The private loop that makes a modeless form behave modally while the rest of the program
// keeps painting: for as long as the form is visible, input meant for the main window is
// dropped; a click or key there brings the form back to the front with a beep.
#include <QWidget>

namespace app {

// Runs until form is hidden or destroyed, then frees it. A null form means its allocation
// failed: shows " System out of Memory ". The form should already be shown.
void RunUnderPrivateLoop(QWidget *mainWindow, QWidget *form);

} // namespace app
