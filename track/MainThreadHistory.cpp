/*
 * Each call goes as a lambda through home_, so the wrapped history is used from one thread.
 */
#include "track/MainThreadHistory.h"

namespace track {

MainThreadHistory::~MainThreadHistory() {
  // A history installed by others in the meantime stays installed.
  if (inquiries::InstalledReplyHistory() == this)
    inquiries::SetReplyHistory(&history_);
}

void MainThreadHistory::Keep(const inquiries::ReceivedReply &reply) {
  home_.Call([&] { history_.Keep(reply); });
}

std::optional<inquiries::RememberedReply> MainThreadHistory::Delivered(const QByteArray &number,
                                                                       int kind) {
  std::optional<inquiries::RememberedReply> remembered;
  home_.Call([&] { remembered = history_.Delivered(number, kind); });
  return remembered;
}

} // namespace track
