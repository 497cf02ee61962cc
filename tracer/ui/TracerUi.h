#pragma once
// What the tracer's windows share: the date test on three boxes with its message and
// focus, the boxes that move on at two characters, dates split back into boxes, and F1.
#include <QString>

class QWidget;

namespace tracer::ui {

// Tests the date in the month, day and year boxes of window against today (the clock's
// date); on failure shows the message (caption "ERROR", exclamation icon) and puts the focus
// in the month or the day box. True when the date passes.
bool CheckDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox, int ageLimitMonths);

// The three boxes as "%02d-%02d-%02d" and as "%02d/%02d/%02d", each part a whole number.
QString DashedDate(const QWidget *window, int monthBox, int dayBox, int yearBox);
QString SlashedDate(const QWidget *window, int monthBox, int dayBox, int yearBox);

// Fills the boxes from a stored eight-character date (characters 1-2, 4-5 and 7-8).
void SplitDateInto(QWidget *window, int monthBox, int dayBox, int yearBox, const QString &date);
// Empties the three boxes.
void ClearDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox);

// Moves the focus from a box to the next one once two characters are typed: month to day,
// day to year, year to then.
void ChainDateBoxes(QWidget *window, int monthBox, int dayBox, int yearBox, int then);

// Gives the control the focus with its text selected (null-safe).
void Focus(QWidget *window, int control);

// F1 inside window opens the help topic of dialog number dialogId.
void InstallHelp(QWidget *window, int dialogId);

} // namespace tracer::ui
