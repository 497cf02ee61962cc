#pragma once
// The main window: menu 1920, accelerators, the eight-button toolbar, the status bar with
// its lock-key panes, the view, and the close sequence.
#include <QHash>
#include <QMainWindow>
#include <QMargins>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace app {

class CQrbView;

class CMainFrame : public QMainWindow {
  Q_OBJECT
public:
  explicit CMainFrame(QWidget *parent = nullptr);
  ~CMainFrame() override;

  // Called with the command number of every menu item, accelerator and toolbar button.
  void SetCommandHandler(std::function<void(int id)> handler) {
    commandHandler_ = std::move(handler);
  }
  // Runs first when the window closes: hangs up a line still on line.
  void SetExitHangUp(std::function<void()> hangUp) { exitHangUp_ = std::move(hangUp); }

  // The action of a command number, or null.
  QAction *Action(int id) const { return actions_.value(id); }
  QToolBar *ToolBar() const { return toolBar_; }
  CQrbView *View() const { return view_; }
  QLabel *MessagePane() const { return messagePane_; }
  QLabel *IndicatorPane(int index) const { return indicators_[index]; }
  QLabel *UserPane() const { return userPane_; }
  // How long an idle line stays up, beside the user ID (empty: off line or never).
  QLabel *LinePane() const { return linePane_; }
  void ShowLineIdleText(const QString &text);
  // A text for a long step in the message pane, painted at once.
  void ShowBusyText(const QString &text);
  // A message of the tracking history in the status bar, until the next one.
  void ShowHistoryText(const QString &text);
  // The signed-in user ID in its status-bar pane (empty: none).
  void ShowUserId(const QString &userId);
  // Puts the window where it was left last time, when that place is still on a screen.
  void RestorePlacement();

  // The recent saved batches listed at the end of the File menu, read each time it opens;
  // choosing one hands its path to open.
  void SetRecentFiles(std::function<QStringList()> list, std::function<void(const QString &)> open);
  QMenu *FileMenu() const { return fileMenu_; }

  // Sends a command as if its menu item was chosen.
  void Execute(int id);
  // Context-help mode (Shift+F1): the next click names the topic; Esc leaves it.
  void EnterContextHelpMode();
  bool InContextHelpMode() const { return contextHelp_; }
  // Help for what the user is working in: the highlighted menu item, else the main window.
  void ShowHelpForCurrentContext();

signals:
  // The window has closed after its close sequence.
  void Closed();

public:
  // Lock-key panes as last seen.
  void SetLockState(Qt::Key key, bool on);

  // The sizes given before the window manager framed the window are its outer sizes: takes
  // frame off them, once.
  void FitFrame(const QMargins &frame);
  void setVisible(bool visible) override;

protected:
  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildMenus();
  void BuildAccelerators();
  void BuildToolBar();
  void BuildStatusBar();
  QAction *MakeAction(int id, const QString &text, const QString &prompt);
  void LeaveContextHelpMode();
  void ObserveLockKeys(QEvent *event);
  int CommandAt(QObject *watched, QEvent *event) const;

  std::function<void(int)> commandHandler_;
  std::function<void()> exitHangUp_;
  QHash<int, QAction *> actions_;
  QToolBar *toolBar_ = nullptr;
  CQrbView *view_ = nullptr;
  QLabel *messagePane_ = nullptr;
  QLabel *indicators_[3] = {};
  QLabel *userPane_ = nullptr;
  QLabel *linePane_ = nullptr;
  bool lockOn_[3] = {};
  bool contextHelp_ = false;
  bool closing_ = false;
  bool frameFitted_ = false;
  bool placementRestored_ = false;
  bool opened_ = false;
  int toolbarWidth_ = 0;
  QMenu *fileMenu_ = nullptr;
  std::function<QStringList()> recentFiles_;
  std::function<void(const QString &)> openRecent_;
  QList<QAction *> recentActions_;
  void ListRecentFiles();
};

} // namespace app
