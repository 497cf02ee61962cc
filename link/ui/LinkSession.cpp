#include "link/ui/LinkSession.h"

#include "link/CHostLink.h"
#include "link/ui/CLinkStateButton.h"
#include "link/ui/StatusLine.h"

#include <QCloseEvent>
#include <QWidget>

namespace hostlink::ui {

LinkSession::LinkSession(QWidget *window, CHostLink &link, int pictureControl, int statusControl)
    : window_(window), link_(link), pictureControl_(pictureControl), statusControl_(statusControl) {
}

QWidget *LinkSession::StatusArea() const {
  return area_.isNull() ? window_ : area_.data();
}

bool LinkSession::AttachPicture(QWidget *area) {
  area_ = area;
  picture_ = new CLinkStateButton(window_);
  return picture_->Attach(StatusArea(), pictureControl_);
}

void LinkSession::FollowLinkStatus(PictureRefresh refresh) {
  link_.SetStatusReport([this, refresh](int, const QString &text) { ShowStatus(text, refresh); });
}

void LinkSession::ShowStatus(const QString &text, PictureRefresh refresh) const {
  if (refresh != PictureRefresh::AtOnce) {
    ReportStatusTo(StatusArea(), statusControl_, picture_, text, refresh == PictureRefresh::Mark);
    return;
  }
  if (text.isEmpty())
    return;
  SetStatusLine(StatusArea(), statusControl_, text);
  if (picture_ != nullptr) {
    if (QWidget *control = picture_->Control())
      control->show();
    picture_->RepaintNow();
  }
  window_->update();
}

void LinkSession::ShowLinkOnline() const {
  ui::ShowLinkOnline(StatusArea(), statusControl_, picture_);
}

bool LinkSession::CancelIfBusy() {
  if (!busy_)
    return false;
  link_.RequestCancel();
  return true;
}

bool LinkSession::RefuseCloseIfBusy(QCloseEvent *event) {
  if (!busy_)
    return false;
  event->ignore();
  link_.RequestCancel();
  return true;
}

} // namespace hostlink::ui
