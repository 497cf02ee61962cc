#pragma once
// Keeps a top-level window usable while modal dialogs are open (help, the line monitor).
// The window joins the modal dialog on top as its transient child, which that dialog does
// not block; it follows a box opened over that dialog, and stands alone again when the
// dialogs are gone. Waits that hold input back for one window let such windows through.
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform::ui {

class BesideDialogs : public QObject {
public:
  // Watches window (and goes with it).
  explicit BesideDialogs(QWidget *window);
  // Ties the window to the modal dialog on top now, or to none.
  void Follow();
  // True for a window kept usable this way.
  static bool Keeps(const QWidget *window);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *window_;
  QPointer<QWidget> dialog_;
};

} // namespace platform::ui
