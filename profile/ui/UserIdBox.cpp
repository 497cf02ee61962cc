/*
 * Fills a combo box with the user directories and tells a real move to another control from a
 * passing loss of focus.
 */
#include "profile/ui/UserIdBox.h"

#include "profile/ProfileStore.h"

#include <QComboBox>
#include <QFocusEvent>

namespace profile::ui {

QStringList FillUserBox(QComboBox *box) {
  QStringList users = UserDirectories();
  users.sort();
  box->clear();
  box->addItems(users);
  return users;
}

bool IsMoveToAnotherControl(const QEvent *event) {
  if (event->type() != QEvent::FocusOut)
    return false;
  // The type test above makes this cast valid.
  const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace profile::ui
