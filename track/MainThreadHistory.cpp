#include "track/MainThreadHistory.h"

#include <QThread>

namespace track {

namespace {

template <typename Call> void InThreadOf(QObject &home, Call call) {
  if (QThread::currentThread() == home.thread())
    call();
  else
    QMetaObject::invokeMethod(&home, call, Qt::BlockingQueuedConnection);
}

} // namespace

MainThreadHistory::~MainThreadHistory() {
  if (inquiries::InstalledReplyHistory() == this)
    inquiries::SetReplyHistory(&history_);
}

void MainThreadHistory::Keep(const inquiries::ReceivedReply &reply) {
  InThreadOf(home_, [&] { history_.Keep(reply); });
}

std::optional<inquiries::RememberedReply> MainThreadHistory::Delivered(const QByteArray &number,
                                                                       int kind) {
  std::optional<inquiries::RememberedReply> remembered;
  InThreadOf(home_, [&] { remembered = history_.Delivered(number, kind); });
  return remembered;
}

} // namespace track
