#pragma once
// The program's tracking history: the keeper that every inquiry window hands its replies to
// (opened at start, told in the status bar), and the History window that shows it.
#include "history/HistoryKeeper.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace history::ui {
class CHistoryDlg;
}

namespace app {

class HistoryService : public history::HistoryKeeper {
public:
  // report shows a text in the status bar.
  explicit HistoryService(std::function<void(const QString &)> report);
  ~HistoryService() override;

  // The History window, made on first use and shown in front.
  history::ui::CHistoryDlg *ShowWindow(QWidget *owner);

private:
  QPointer<history::ui::CHistoryDlg> window_;
};

} // namespace app
