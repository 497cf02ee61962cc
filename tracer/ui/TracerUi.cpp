/*
 * Reads, checks, formats and chains the three edit boxes that make up a month, day and year date.
 * Callers pass the window and the control ids, so one set of functions serves several dialogs and
 * no state is kept between calls. The text forms have two digits per part, and SplitDateInto
 * relies on that layout to fill the boxes again.
 */
#include "tracer/ui/TracerUi.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/DialogHelp.h"
#include "tracer/TracerChecks.h"

#include <QLineEdit>
#include <QWidget>

namespace tracer::ui {

namespace {

// The format must take exactly three ints, in month, day, year order. Padding gives fixed
// positions: 3, 7 and 98 become 03/07/98.
QString TwoDigitParts(const QWidget *window, int monthBox, int dayBox, int yearBox,
                      const char *format) {
  using platform::ui::ControlText;
  return QString::asprintf(format, WholeNumber(ControlText(window, monthBox)),
                           WholeNumber(ControlText(window, dayBox)),
                           WholeNumber(ControlText(window, yearBox)));
}

} // namespace

// A valid date passes silently. On failure the message comes first, then the focus goes to the day
// box if the check blames the day, and to the month box otherwise.
bool CheckDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox, int ageLimitMonths) {
  using platform::ui::ControlText;
  const std::optional<DateFailure> failure = DateCheckFailure(
      WholeNumber(ControlText(window, monthBox)), WholeNumber(ControlText(window, dayBox)),
      WholeNumber(ControlText(window, yearBox)), ageLimitMonths, platform::Today());
  if (!failure)
    return true;
  platform::ShowMessage(failure->message, QStringLiteral("ERROR"), platform::Buttons::Ok,
                        platform::Icon::Warning, window);
  Focus(window, failure->focus == DateFocus::Day ? dayBox : monthBox);
  return false;
}

QString DashedDate(const QWidget *window, int monthBox, int dayBox, int yearBox) {
  return TwoDigitParts(window, monthBox, dayBox, yearBox, "%02d-%02d-%02d");
}

QString SlashedDate(const QWidget *window, int monthBox, int dayBox, int yearBox) {
  return TwoDigitParts(window, monthBox, dayBox, yearBox, "%02d/%02d/%02d");
}

// Cuts by position and skips the characters at 2 and 5, so dashed and slashed dates both work. An
// empty date empties the boxes.
void SplitDateInto(QWidget *window, int monthBox, int dayBox, int yearBox, const QString &date) {
  platform::ui::SetControlText(window, monthBox, date.mid(0, 2));
  platform::ui::SetControlText(window, dayBox, date.mid(3, 2));
  platform::ui::SetControlText(window, yearBox, date.mid(6, 2));
}

void ClearDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox) {
  for (int box : {monthBox, dayBox, yearBox})
    platform::ui::SetControlText(window, box, QString());
}

void ChainDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox, int then) {
  const std::pair<int, int> steps[] = {{monthBox, dayBox}, {dayBox, yearBox}, {yearBox, then}};
  for (const auto &[box, next] : steps) {
    auto *edit = platform::ui::ControlAs<QLineEdit>(window, box);
    if (edit == nullptr)
      continue;
    const int target = next;
    // Qt emits textEdited for typing but not for setText, so filling a box from code does not move
    // the focus. Typing 0 then 3 moves on at the second character, while a lone 3 waits. Having
    // the window as context ends the connection with it.
    QObject::connect(edit, &QLineEdit::textEdited, window, [window, target](const QString &text) {
      if (text.size() == 2)
        Focus(window, target);
    });
  }
}

void Focus(QWidget *window, int control) {
  platform::ui::FocusControl(window, control);
}

void InstallHelp(QWidget *window, int dialogId) {
  profile::ui::InstallDialogHelp(window, dialogId);
}

} // namespace tracer::ui
