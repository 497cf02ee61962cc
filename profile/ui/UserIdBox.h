#pragma once
// The user-ID combo box of sign-in and System Settings: its list and when it counts as left.
#include <QStringList>

class QComboBox;
class QEvent;

namespace profile::ui {

// Refills box with the user directories, sorted; returns them.
QStringList FillUserBox(QComboBox *box);

// True for a focus-out that moves to another control; a box or another window taking
// the activation does not count.
bool IsMoveToAnotherControl(const QEvent *event);

} // namespace profile::ui
