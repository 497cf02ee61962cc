#pragma once
// The Hang Up command, from the menu, a link-state picture or the idle timer: the link's
// own hang-up, run by a short-lived link object while the line is up and no link operation
// is under way. While the line drops (about ten seconds), window input is held back except
// in the windows kept usable beside dialogs (help, the line monitor), so nothing starts
// an exchange in the middle of it.
#include <QObject>
#include <QString>

#include <functional>

namespace hostlink::ui {

// Status texts of the hang-up go to report. False, with nothing done, when the line is
// not up or a link operation is running (a batch waiting for its reply).
bool HangUpLine(const std::function<void(const QString &text)> &report);

// True when HangUpLine would run now.
bool CanHangUpLine();

// Calls listener after every hang-up HangUpLine runs (the menu's, a picture's or the idle
// one), for as long as context lives: the windows showing the line follow it.
void OnLineHungUp(QObject *context, std::function<void()> listener);

} // namespace hostlink::ui
