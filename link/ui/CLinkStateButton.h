#pragma once
// The framed picture of the link state that every host window shows (control 200, 210 on
// the tracer form). The control stays a disabled push button of the dialog; this object
// paints it in place of the button's own look: a black frame with a four-pixel dark-gray
// shadow and the state's icon at about twice the system icon size.
//
// Icons by state: 0 and 3 and anything above 10 the handset (1890), 1 and 2 the modem
// (1870), 4 and 7 the hands (1860); 5, 6, 8, 9 and 10 keep the icon chosen last by any
// picture, and nothing is drawn before the first choice. The picture is repainted only when
// its window paints or when a status report asks for it, never on a timer.
//
// A right-click on the picture offers Hang Up. After any hang-up the picture and its
// window's status line show the line off.
#include <QObject>
#include <QPointer>
#include <QWidget>

class QPainter;

class CLinkStateButton : public QObject {
  Q_OBJECT
public:
  static constexpr int kHandsIcon = 1860;
  static constexpr int kModemIcon = 1870;
  static constexpr int kHandsetIcon = 1890;

  explicit CLinkStateButton(QObject *parent = nullptr);
  ~CLinkStateButton() override;

  // Binds to control `controlId` of dialog and resizes it, keeping its top-left corner, to
  // twice the system icon size plus 8 pixels each way. False when there is no such control.
  bool Attach(QWidget *dialog, int controlId);
  // The control drawn on, or null before Attach.
  QWidget *Control() const { return control_; }

  // Paints the picture onto the control's area (called from the control's paint event).
  void Draw(QPainter &painter);
  // Marks the picture for repainting.
  void Invalidate();
  // Repaints the picture at once.
  void RepaintNow();

  // The icon for a state value, or 0 when the state keeps the last choice.
  static int IconForState(int state);
  // The icon chosen last by any picture (0 before the first choice).
  static int RememberedIcon();
  // Forgets the remembered icon, as at program start (tests).
  static void ForgetRememberedIcon();
  // The system icon size in pixels.
  static int SystemIconSize();

  // The picture's context menu (a right-click): Hang Up, enabled while the line is up and
  // no link operation runs; its steps go to the window's status line.
  void ShowLineMenu(const QPoint &globalPos);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Runs after the menu is gone; either may go during the hang-up's pauses.
  static void HangUpFrom(QPointer<QWidget> window, QPointer<CLinkStateButton> self);
  // The window's status line (2020 the entry dialogs, 1200 the tracer, 950 RESPONSE), or 0.
  static int StatusControlOf(const QWidget *window);
  QPointer<QWidget> control_;
  bool followsHangUps_ = false;
};
