#include "link/ui/CLinkStateButton.h"

#include "link/ui/LineHangUp.h"
#include "link/ui/LinkStateAccess.h"
#include "link/ui/StatusLine.h"
#include "platform/ui/DialogTemplate.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QTimer>

namespace {

// Shared by every picture of the program, as the last choice outlives its window.
int rememberedIcon = 0;

QString IconPath(int icon) {
  return QStringLiteral(":/icons/%1.svg").arg(icon);
}

// The icon at about twice its size on white, rendered once per size from its drawing, so it
// stays sharp where a stretched bitmap would be blocky. Null when the icon cannot be loaded.
QImage IconImage(int icon, QSize size, qreal ratio) {
  static QHash<QString, QImage> cache;
  const QString key =
      QStringLiteral("%1/%2x%3@%4").arg(icon).arg(size.width()).arg(size.height()).arg(ratio);
  if (const auto found = cache.constFind(key); found != cache.constEnd())
    return *found;
  QSvgRenderer renderer(IconPath(icon));
  if (!renderer.isValid() || size.isEmpty())
    return {};
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  cache.insert(key, image);
  return image;
}

} // namespace

CLinkStateButton::CLinkStateButton(QObject *parent) : QObject(parent) {}

CLinkStateButton::~CLinkStateButton() {
  if (control_)
    control_->removeEventFilter(this);
}

int CLinkStateButton::SystemIconSize() {
  const QStyle *style = QApplication::style();
  const int size = style ? style->pixelMetric(QStyle::PM_LargeIconSize) : 0;
  return size > 0 ? size : 32;
}

int CLinkStateButton::IconForState(int state) {
  switch (state) {
  case 0:
  case 3:
    return kHandsetIcon;
  case 1:
  case 2:
    return kModemIcon;
  case 4:
  case 7:
    return kHandsIcon;
  default:
    return state > 10 ? kHandsetIcon : 0;
  }
}

int CLinkStateButton::RememberedIcon() {
  return rememberedIcon;
}
void CLinkStateButton::ForgetRememberedIcon() {
  rememberedIcon = 0;
}

bool CLinkStateButton::Attach(QWidget *dialog, int controlId) {
  QWidget *control = dialog ? platform::ui::Control(dialog, controlId) : nullptr;
  if (!control)
    return false;
  if (control_)
    control_->removeEventFilter(this);
  control_ = control;
  const int side = 2 * SystemIconSize() + 8;
  control->setGeometry(control->x(), control->y(), side, side);
  control->setEnabled(false);
  control->setFocusPolicy(Qt::NoFocus);
  control->installEventFilter(this);
  if (!followsHangUps_) {
    followsHangUps_ = true;
    hostlink::ui::OnLineHungUp(this, [this] {
      if (!control_)
        return;
      QWidget *window = control_->window();
      if (const int status = StatusControlOf(window))
        hostlink::ui::ShowLinkOnline(window, status, this);
      RepaintNow();
    });
  }
  return true;
}

void CLinkStateButton::Draw(QPainter &painter) {
  if (!control_)
    return;
  int icon = IconForState(hostlink::ui::LinkStateValue());
  if (icon == 0)
    icon = rememberedIcon;
  if (icon == 0)
    return; // no choice made yet by any picture
  rememberedIcon = icon;

  const int w = control_->width();
  const int h = control_->height();
  const QRect target(2, 2, w - 8, h - 8);
  const QImage image = IconImage(icon, target.size(), control_->devicePixelRatioF());
  if (image.isNull())
    return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(0, 0, w - 5, h - 5); // outline from (0,0) to (w-4,h-4) exclusive
  // The stock dark-gray brush, not Qt's darkGray (which is the stock gray).
  const QColor shadow(64, 64, 64);
  painter.fillRect(QRect(QPoint(w - 4, 4), QPoint(w - 1, h - 1)), shadow);
  painter.fillRect(QRect(QPoint(4, h - 4), QPoint(w - 1, h - 1)), shadow);
  painter.drawImage(target.topLeft(), image);
  painter.restore();
}

void CLinkStateButton::Invalidate() {
  if (control_)
    control_->update();
}

void CLinkStateButton::RepaintNow() {
  if (control_)
    control_->repaint();
}

void CLinkStateButton::ShowLineMenu(const QPoint &globalPos) {
  if (!control_)
    return;
  auto *menu = new QMenu(control_);
  menu->setObjectName(QStringLiteral("lineMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction *hangUp = menu->addAction(QStringLiteral("&Hang Up"));
  hangUp->setEnabled(hostlink::ui::CanHangUpLine());
  QPointer<QWidget> window = control_->window();
  // The hang-up runs after the menu has gone: its pauses let the menu's deferred delete
  // through, which must not happen under the menu's own signal.
  connect(hangUp, &QAction::triggered, this, [self = QPointer<CLinkStateButton>(this), window] {
    QTimer::singleShot(0, qApp, [self, window] { HangUpFrom(window, self); });
  });
  menu->popup(globalPos);
}

int CLinkStateButton::StatusControlOf(const QWidget *window) {
  for (int id : {2020, 1200, 950})
    if (window && platform::ui::Control(window, id))
      return id;
  return 0;
}

void CLinkStateButton::HangUpFrom(QPointer<QWidget> window, QPointer<CLinkStateButton> self) {
  // The window's own status line shows the hang-up's steps.
  const int statusControl = StatusControlOf(window);
  hostlink::ui::HangUpLine([self, window, statusControl](const QString &text) {
    if (window && statusControl != 0)
      hostlink::ui::SetStatusLine(window, statusControl, text);
    if (self)
      self->RepaintNow();
  });
}

bool CLinkStateButton::eventFilter(QObject *watched, QEvent *event) {
  if (watched == control_ && event->type() == QEvent::Paint) {
    QPainter painter(control_);
    Draw(painter);
    return true; // the button's own look is never drawn
  }
  // The control stays disabled, so its context menu is taken here.
  if (watched == control_ && event->type() == QEvent::ContextMenu) {
    ShowLineMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
  }
  return QObject::eventFilter(watched, event);
}
