#pragma once
// About Velantra For Windows (dialog 1570): name, version, notice, icon and three facts
// about the machine.
#include <QDialog>

#include <optional>

namespace app {

inline constexpr int kAboutDialogId = 1570;
inline constexpr int kCtlAvailableMemory = 140;
inline constexpr int kCtlCoprocessor = 760;
inline constexpr int kCtlDiskSpace = 550;

// What the About box shows about the machine; nothing means the query failed.
struct MachineFacts {
  std::optional<quint64> freeMemoryBytes;
  bool coprocessor = false;
  std::optional<quint64> freeDiskBytes;
};

// The facts of this machine, the disk being the one of the current directory.
MachineFacts QueryMachineFacts();

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget *parent = nullptr);
  CAboutDlg(const MachineFacts &facts, QWidget *parent);

private:
  void ShowFacts(const MachineFacts &facts);
};

} // namespace app
