#pragma once
// The line monitor window: the link's dialogue as it happens, one line per entry, with
// Save (to a text file) and Clear. It watches the link while it is open and stops when it
// closes, so a closed monitor costs the link nothing.
#include "link/LineMonitor.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace hostlink::ui {

inline constexpr int kCtlMonitorText = 3101;
inline constexpr int kCtlMonitorSave = 3102;
inline constexpr int kCtlMonitorClear = 3103;
inline constexpr int kCtlMonitorClose = 3104;

class CLineMonitorWnd : public QWidget, public LineObserver {
  Q_OBJECT
public:
  explicit CLineMonitorWnd(QWidget *parent = nullptr);
  ~CLineMonitorWnd() override;

  void OnLineEntry(const LineEntry &entry) override;
  QString Text() const;
  // Writes the lines shown, CR LF after each; false when the file cannot be written.
  bool SaveTo(const QString &nativePath) const;
  // Asks for the file to save to (a file dialog unless a test replaces it).
  void SetSavePathAsker(std::function<QString()> asker) { askPath_ = std::move(asker); }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void OnSave();
  void Attach(bool on);
  QPlainTextEdit *text_ = nullptr;
  std::function<QString()> askPath_;
  LineObserver *previous_ = nullptr;
  bool attached_ = false;
};

} // namespace hostlink::ui
