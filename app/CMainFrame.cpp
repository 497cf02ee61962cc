#include "app/CMainFrame.h"

#include "app/CQrbView.h"
#include "app/CloseSequence.h"
#include "app/CommandIds.h"
#include "app/MenuTable.h"
#include "app/WindowPlacement.h"
#include "link/CHostLink.h"
#include "link/ui/LineHangUp.h"
#include "platform/Desktop.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace app {

namespace {

// At the template's desktop font; the label under the picture grows with the desktop's.
constexpr QSize kButtonSize(80, 65);
constexpr QSize kButtonPictureSize(74, 46);
// Frame included, like the opening size.
constexpr QSize kMinimumSize(480, 400);
constexpr Qt::Key kLockKeys[3] = {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
constexpr const char *kLockTexts[3] = {"CAP", "NUM", "SCRL"};

// A toolbar picture drawn from its SVG at the size and pixel ratio asked for, when first
// asked: sharp on any screen, and nothing is drawn before the window shows.
class SvgButtonEngine : public QIconEngine {
public:
  explicit SvgButtonEngine(const char *resource) : resource_(QString::fromLatin1(resource)) {}
  QIconEngine *clone() const override { return new SvgButtonEngine(*this); }
  // size is in device pixels.
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    const quint64 key = quint64(size.width()) << 32 | quint64(size.height()) << 2 | quint64(mode);
    if (const auto found = cache_.constFind(key); found != cache_.constEnd())
      return *found;
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(resource_);
    if (renderer.isValid()) {
      QPainter painter(&picture);
      renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (mode != QIcon::Normal) {
      QStyleOption option;
      picture = QApplication::style()->generatedIconPixmap(mode, pixmap(size, QIcon::Normal, state),
                                                           &option);
    }
    cache_.insert(key, picture);
    return picture;
  }
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatioF();
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
  }

private:
  QString resource_;
  QHash<quint64, QPixmap> cache_;
};

QIcon ButtonImage(const char *resource) {
  return QIcon(new SvgButtonEngine(resource));
}

QString ControlName(int id) {
  return QStringLiteral("c%1").arg(id);
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent) {
  setObjectName(ControlName(kResourceMainFrame));
  setMinimumSize(kMinimumSize);
  view_ = new CQrbView(this);
  setCentralWidget(view_);
  BuildMenus();
  BuildAccelerators();
  BuildToolBar();
  BuildStatusBar();
  qApp->installEventFilter(this);
}

void CMainFrame::FitFrame(const QMargins &frame) {
  if (frameFitted_ || frame.isNull())
    return;
  frameFitted_ = true;
  const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
  setMinimumSize(minimumSize() - extra);
  // Opened at its usual size, the window is wide enough for every toolbar button.
  const int width = size().width() - extra.width();
  resize(placementRestored_ ? width : std::max(width, toolbarWidth_),
         size().height() - extra.height());
}

void CMainFrame::setVisible(bool visible) {
  // Also without a frame (no window manager): the opening width holds every toolbar button.
  const bool opening = visible && !opened_;
  if (opening) {
    opened_ = true;
    if (!placementRestored_ && width() < toolbarWidth_)
      resize(toolbarWidth_, height());
  }
  QMainWindow::setVisible(visible);
  // The window manager gets the icon drawn at four sizes: once the window is up, not before.
  if (opening)
    setWindowIcon(QIcon(QStringLiteral(":/app/velantra.svg")));
}

bool CMainFrame::event(QEvent *event) {
  // The frame is known only once the window manager has put one round the window.
  if (!frameFitted_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                        event->type() == QEvent::Resize)) {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    FitFrame(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                      outer.right() - inner.right(), outer.bottom() - inner.bottom()));
  }
  return QMainWindow::event(event);
}

CMainFrame::~CMainFrame() {
  if (contextHelp_)
    QApplication::restoreOverrideCursor();
}

QAction *CMainFrame::MakeAction(int id, const QString &text, const QString &prompt) {
  auto *action = new QAction(text, this);
  action->setObjectName(ControlName(id));
  action->setData(id);
  action->setStatusTip(prompt);
  action->setIconVisibleInMenu(false);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  actions_.insert(id, action);
  return action;
}

void CMainFrame::BuildMenus() {
  QHash<QString, QMenu *> menus;
  for (const MenuItemEntry &item : MainMenuItems()) {
    const QString title = QString::fromLatin1(item.menu);
    QMenu *menu = menus.value(title);
    if (menu == nullptr) {
      menu = menuBar()->addMenu(title);
      menu->installEventFilter(this); // F1 on a highlighted item
      menus.insert(title, menu);
    }
    if (item.separatorBefore)
      menu->addSeparator();
    QAction *action =
        MakeAction(item.id, QString::fromLatin1(item.text), QString::fromLatin1(item.prompt));
    if (item.checkable) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    menu->addAction(action);
  }
  // Hang Up is offered while there is a line to drop.
  if (QMenu *line = menus.value(QStringLiteral("&Line")))
    connect(line, &QMenu::aboutToShow, this, [this] {
      if (QAction *hangUp = actions_.value(kCmdHangUp))
        hangUp->setEnabled(hostlink::ui::CanHangUpLine());
    });
  fileMenu_ = menus.value(QStringLiteral("&File"));
  if (fileMenu_)
    connect(fileMenu_, &QMenu::aboutToShow, this, &CMainFrame::ListRecentFiles);
}

void CMainFrame::SetRecentFiles(std::function<QStringList()> list,
                                std::function<void(const QString &)> open) {
  recentFiles_ = std::move(list);
  openRecent_ = std::move(open);
  ListRecentFiles();
}

void CMainFrame::ListRecentFiles() {
  if (!fileMenu_)
    return;
  qDeleteAll(recentActions_);
  recentActions_.clear();
  const QStringList files = recentFiles_ ? recentFiles_() : QStringList();
  if (files.isEmpty())
    return;
  recentActions_.append(fileMenu_->addSeparator());
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    QAction *entry = fileMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
        QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
    entry->setStatusTip(QDir::toNativeSeparators(path));
    connect(entry, &QAction::triggered, this, [this, path] {
      if (!closing_ && openRecent_)
        openRecent_(path);
    });
    recentActions_.append(entry);
  }
}

void CMainFrame::BuildAccelerators() {
  QHash<int, QList<QKeySequence>> keys;
  QList<int> order;
  for (const AcceleratorEntry &entry : MainAccelerators()) {
    if (!keys.contains(entry.id))
      order.append(entry.id);
    keys[entry.id].append(QKeySequence(entry.key));
  }
  for (int id : order) {
    QAction *action = actions_.value(id);
    if (action == nullptr) {
      action = MakeAction(id, QString(), QString());
      addAction(action); // reachable by key only
    }
    action->setShortcuts(keys.value(id));
    action->setShortcutContext(Qt::WindowShortcut);
  }
  // The edit and pane keys have no handler: they stay disabled and do nothing.
  for (int id :
       {kCmdEditCopy, kCmdEditCut, kCmdEditPaste, kCmdEditUndo, kCmdNextPane, kCmdPrevPane})
    actions_.value(id)->setEnabled(false);
}

void CMainFrame::BuildToolBar() {
  toolBar_ = addToolBar(QString());
  toolBar_->setObjectName(QStringLiteral("toolbar130"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(kButtonPictureSize);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->toggleViewAction()->setVisible(false);
  // Eight 80-pixel buttons fill a 640-pixel window exactly: no room for margins.
  toolBar_->setContentsMargins(0, 0, 0, 0);
  toolBar_->layout()->setContentsMargins(0, 0, 0, 0);
  toolBar_->layout()->setSpacing(0);
  const QFont labelFont = platform::ui::DialogFont(QStringLiteral("MS Sans Serif"), 8);
  toolBar_->setFont(labelFont);
  // The buttons grow as their labels do, all alike.
  const QFontMetrics label(labelFont);
  const QFontMetrics templateLabel(
      platform::ui::MapFont(QStringLiteral("MS Sans Serif"), platform::ui::kTemplateDesktopPoints));
  QSize buttonSize(kButtonSize.width(),
                   kButtonSize.height() + std::max(0, label.height() - templateLabel.height()));
  for (const ToolbarButtonEntry &entry : MainToolbarButtons())
    buttonSize.setWidth(std::max(buttonSize.width(),
                                 label.horizontalAdvance(QString::fromLatin1(entry.label)) + 8));
  for (const ToolbarButtonEntry &entry : MainToolbarButtons()) {
    QAction *action = actions_.value(entry.id);
    action->setIcon(ButtonImage(entry.image));
    action->setIconText(QString::fromLatin1(entry.label));
    toolBar_->addAction(action);
    if (QWidget *button = toolBar_->widgetForAction(action)) {
      button->setFixedSize(buttonSize);
      button->setObjectName(QStringLiteral("button%1").arg(entry.id));
    }
  }
  toolbarWidth_ = buttonSize.width() * static_cast<int>(MainToolbarButtons().size());
  connect(actions_.value(kCmdViewToolbar), &QAction::toggled, toolBar_, &QWidget::setVisible);
}

void CMainFrame::BuildStatusBar() {
  QStatusBar *bar = statusBar();
  messagePane_ = new QLabel(QString::fromLatin1(kIdleStatusText), bar);
  messagePane_->setObjectName(QStringLiteral("messagePane"));
  bar->addWidget(messagePane_, 1);
  linePane_ = new QLabel(bar);
  linePane_->setObjectName(QStringLiteral("linePane"));
  linePane_->setAlignment(Qt::AlignCenter);
  linePane_->setToolTip(QStringLiteral("When an idle modem line is hung up"));
  linePane_->setVisible(false);
  bar->addPermanentWidget(linePane_);
  userPane_ = new QLabel(bar);
  userPane_->setObjectName(QStringLiteral("userPane"));
  userPane_->setAlignment(Qt::AlignCenter);
  userPane_->setFrameShape(QFrame::Panel);
  userPane_->setFrameShadow(QFrame::Sunken);
  userPane_->setToolTip(QStringLiteral("Signed-in user ID"));
  userPane_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("NWWWWWWWWW")) + 12);
  bar->addPermanentWidget(userPane_);
  const int paneWidth = fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12;
  for (int i = 0; i < 3; ++i) {
    auto *pane = new QLabel(bar);
    pane->setObjectName(QString::fromLatin1(kLockTexts[i]));
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setFixedWidth(paneWidth);
    bar->addPermanentWidget(pane);
    indicators_[i] = pane;
  }
  connect(actions_.value(kCmdViewStatusBar), &QAction::toggled, bar, &QWidget::setVisible);
}

void CMainFrame::ShowBusyText(const QString &text) {
  messagePane_->setText(text);
  statusBar()->repaint();
}

void CMainFrame::ShowLineIdleText(const QString &text) {
  if (linePane_->text() != text)
    linePane_->setText(text);
  linePane_->setVisible(!text.isEmpty());
}

void CMainFrame::ShowHistoryText(const QString &text) {
  statusBar()->showMessage(text);
}

void CMainFrame::ShowUserId(const QString &userId) {
  userPane_->setText(userId);
  userPane_->setAccessibleName(QStringLiteral("User ID ") + userId);
}

void CMainFrame::RestorePlacement() {
  const std::optional<WindowPlacement> saved = LoadPlacement();
  if (!saved)
    return;
  QList<QRect> screens;
  for (const QScreen *screen : QGuiApplication::screens())
    screens.append(screen->availableGeometry());
  if (!IsReachable(saved->frame, screens))
    return; // left on a screen that is gone: the usual place instead
  // As the opening size: outer sizes, which lose the frame once it is known.
  resize(saved->frame.size().expandedTo(minimumSize()));
  move(saved->frame.topLeft());
  placementRestored_ = true; // the width the user left it at
  if (saved->maximized)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SetLockState(Qt::Key key, bool on) {
  for (int i = 0; i < 3; ++i) {
    if (kLockKeys[i] != key || lockOn_[i] == on)
      continue;
    lockOn_[i] = on;
    indicators_[i]->setText(on ? QString::fromLatin1(kLockTexts[i]) : QString());
  }
}

void CMainFrame::ObserveLockKeys(QEvent *event) {
  auto *key = static_cast<QKeyEvent *>(event);
  if (key->isAutoRepeat())
    return;
  for (int i = 0; i < 3; ++i)
    if (key->key() == kLockKeys[i])
      SetLockState(kLockKeys[i], !lockOn_[i]);
  // The lock state at start is unknown here; typed letters and keypad keys correct it.
  const QString text = key->text();
  if (text.size() == 1 && text[0].isLetter() && text[0].toUpper() != text[0].toLower()) {
    const bool shifted = (key->modifiers() & Qt::ShiftModifier) != 0;
    SetLockState(Qt::Key_CapsLock, text[0].isUpper() != shifted);
  }
  if ((key->modifiers() & Qt::KeypadModifier) != 0 && key->key() != Qt::Key_NumLock) {
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.')))
      SetLockState(Qt::Key_NumLock, true);
    else if (text.isEmpty() && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                key->key() == Qt::Key_Left || key->key() == Qt::Key_Up ||
                                key->key() == Qt::Key_Right || key->key() == Qt::Key_Down))
      SetLockState(Qt::Key_NumLock, false);
  }
}

void CMainFrame::Execute(int id) {
  // The exit hang-up keeps events flowing through its pauses; nothing new starts then.
  if (closing_)
    return;
  switch (id) {
  case kCmdHelp:
    ShowHelpForCurrentContext();
    return;
  case kCmdContextHelp:
    EnterContextHelpMode();
    return;
  case kCmdViewToolbar:
  case kCmdViewStatusBar:
    return; // the check mark's toggle shows or hides the bar
  default:
    break;
  }
  // A key that reaches the menu while the link waits (the line being hung up) starts
  // nothing; the line monitor may still open.
  if (CHostLink::Busy() && id != kCmdLineMonitor) {
    platform::Beep();
    return;
  }
  if (commandHandler_)
    commandHandler_(id);
}

void CMainFrame::ShowHelpForCurrentContext() {
  if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
    if (QAction *action = menu->activeAction(); action != nullptr && action->data().isValid()) {
      const int id = action->data().toInt();
      menu->close();
      platform::ShowHelpContext(kHelpCommandBase + static_cast<unsigned long>(id));
      return;
    }
  }
  platform::ShowHelpContext(kHelpMainFrame);
}

void CMainFrame::EnterContextHelpMode() {
  if (contextHelp_)
    return;
  contextHelp_ = true;
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void CMainFrame::LeaveContextHelpMode() {
  if (!contextHelp_)
    return;
  contextHelp_ = false;
  QApplication::restoreOverrideCursor();
}

// The command a context-help click points at: 0 for "no command", -1 to let it pass.
int CMainFrame::CommandAt(QObject *watched, QEvent *event) const {
  if (qobject_cast<QMenuBar *>(watched) != nullptr)
    return -1; // opening a menu to pick an item is part of the mode
  auto *mouse = static_cast<QMouseEvent *>(event);
  if (auto *menu = qobject_cast<QMenu *>(watched)) {
    QAction *action = menu->actionAt(mouse->position().toPoint());
    return action != nullptr && action->data().isValid() ? action->data().toInt() : -1;
  }
  if (auto *button = qobject_cast<QToolButton *>(watched);
      button != nullptr && button->parentWidget() == toolBar_) {
    if (QAction *action = button->defaultAction(); action != nullptr && action->data().isValid())
      return action->data().toInt();
  }
  return 0;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // A key reaches its window once, then each widget it propagates to: count it once.
  if (type == QEvent::KeyPress && qobject_cast<QWindow *>(watched) != nullptr)
    ObserveLockKeys(event);
  if (contextHelp_) {
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      LeaveContextHelpMode();
      return true;
    }
    // A click reaches the window before the widget under it; only the widget can name
    // the command (a toolbar button), so the window lets it pass.
    if (!watched->isWidgetType())
      return QMainWindow::eventFilter(watched, event);
    const bool inMenu = qobject_cast<QMenu *>(watched) != nullptr;
    // In a menu the item is chosen on release, elsewhere the press names the topic.
    if ((type == QEvent::MouseButtonPress && !inMenu) ||
        (type == QEvent::MouseButtonRelease && inMenu)) {
      const int id = CommandAt(watched, event);
      if (id < 0)
        return false;
      LeaveContextHelpMode();
      if (inMenu)
        static_cast<QMenu *>(watched)->close();
      platform::ShowHelpContext(id == 0 ? kHelpMainFrame
                                        : kHelpCommandBase + static_cast<unsigned long>(id));
      return true;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick)
      return !inMenu && qobject_cast<QMenuBar *>(watched) == nullptr;
  }
  if (type == QEvent::KeyPress && qobject_cast<QMenu *>(watched) != nullptr) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      ShowHelpForCurrentContext();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent *event) {
  if (closing_) {
    event->ignore(); // a close request that arrives while the hang-up runs
    return;
  }
  closing_ = true;
  // A program left at sign-in has not run: it leaves no trace, the placement included.
  if (isVisible() && !profile::SignInCancelled()) {
    const QRect outer = isMaximized() ? normalGeometry() : frameGeometry();
    SavePlacement({outer, isMaximized()});
  }
  if (exitHangUp_)
    exitHangUp_();
  ReleaseUserAtClose();
  qApp->removeEventFilter(this);
  event->accept();
  emit Closed();
}

} // namespace app
