/*
 * Keeps at most one History window, made on the first request and brought to the front on later
 * ones. The window gets the keeper's store and a callback that shows a transit reply in a message
 * box.
 */
#include "app/HistoryService.h"

#include "history/ui/CHistoryDlg.h"
#include "inquiries/TransitRequest.h"
#include "platform/MessageBox.h"
#include "responses/ResponseFile.h"

#include <new>

namespace app {

HistoryService::HistoryService(std::function<void(const QString &)> report)
    : HistoryKeeper(std::move(report)) {}

// The pointer is null when the window has already been destroyed, for instance with its owner;
// deleting null does nothing.
HistoryService::~HistoryService() {
  delete window_.data();
}

history::ui::CHistoryDlg *HistoryService::ShowWindow(QWidget *owner) {
  if (window_.isNull()) {
    window_ = new (std::nothrow) history::ui::CHistoryDlg(
        Store(), Unavailable(),
        [](const history::HistoryEntry &entry, QWidget *parent) {
          // A time-in-transit answer is shown as its window showed it.
          const std::optional<responses::ResponseRecord> record =
              responses::FindRecord(entry.record, 0);
          // A record that is not found is interpreted as an empty body, so the message box still
          // appears.
          const inquiries::TransitAnswer answer =
              inquiries::InterpretTransitReply(record ? record->body : QByteArray());
          platform::ShowMessage(answer.text, answer.caption, platform::Buttons::Ok,
                                platform::Icon::None, parent);
        },
        owner);
    // After a failed allocation the pointer stays null, so the next call tries again.
    if (window_.isNull())
      return nullptr;
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

} // namespace app
