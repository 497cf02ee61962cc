/*
 * Holds a line edit to a character limit, telling the user before the surplus is cut.
 */
#include "inquiries/ui/BoxLimit.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QLineEdit>

bool CutToLimitWithMessage(QWidget *dialog, int id, int limit) {
  auto *edit = platform::ui::ControlAs<QLineEdit>(dialog, id);
  if (edit == nullptr || limit <= 0 || edit->text().size() <= limit)
    return false;
  platform::ShowMessage(QStringLiteral("Enter No More Than %1 Characters").arg(limit),
                        QStringLiteral("ERROR"), platform::Buttons::Ok, platform::Icon::None,
                        dialog);
  // setText does not emit textEdited, so a handler on that signal is not entered again by the cut.
  edit->setText(edit->text().left(limit));
  return true;
}
