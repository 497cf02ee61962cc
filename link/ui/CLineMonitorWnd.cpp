/*
 * Shows line entries as they arrive in a read-only text window and lets the user clear them or
 * save them to a file. Showing the window registers it as the line observer; closing or destroying
 * it gives the place back to the observer it replaced. In between, OnLineEntry appends each entry
 * to the text control, which is the only store: saving reads the text back from there.
 */
#include "link/ui/CLineMonitorWnd.h"

#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/BesideDialogs.h"
#include "platform/ui/DialogTemplate.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hostlink::ui {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

// Past this many lines the text control drops the oldest ones, so a saved file holds no more than
// this either.
constexpr int kMaxLines = 5000;

constexpr ControlSpec kControls[] = {
    {kCtlMonitorText, ControlKind::Edit, "", 4, 4, 392, 196,
     platform::ui::kMultiline | platform::ui::kReadOnly | platform::ui::kVScroll |
         platform::ui::kAutoHScroll | platform::ui::kHScroll},
    {kCtlMonitorSave, ControlKind::PushButton, "&Save...", 228, 204, 52, 14},
    {kCtlMonitorClear, ControlKind::PushButton, "C&lear", 286, 204, 52, 14},
    {kCtlMonitorClose, ControlKind::PushButton, "Close", 344, 204, 52, 14},
};

} // namespace

CLineMonitorWnd::CLineMonitorWnd(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("lineMonitor"));
  setWindowTitle(QStringLiteral("Line Monitor"));
  const QFont font = platform::ui::MapFont(QStringLiteral("Courier New"), 8);
  setFont(font);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  setAutoFillBackground(true);
  platform::ui::BuildControls(this, kControls, font);
  // In the same dialog units as the table above: the Close button ends at 344 + 52 = 396 across
  // and 204 + 14 = 218 down, leaving a margin of 4.
  setFixedSize(platform::ui::DialogUnitsToPixelsX(font, 400),
               platform::ui::DialogUnitsToPixelsY(font, 222));
  text_ = platform::ui::ControlAs<QPlainTextEdit>(this, kCtlMonitorText);
  if (text_) {
    text_->setMaximumBlockCount(kMaxLines);
    text_->setAccessibleName(QStringLiteral("Line monitor"));
  }
  if (auto *save = platform::ui::ControlAs<QPushButton>(this, kCtlMonitorSave))
    connect(save, &QPushButton::clicked, this, &CLineMonitorWnd::OnSave);
  if (auto *clear = platform::ui::ControlAs<QPushButton>(this, kCtlMonitorClear))
    connect(clear, &QPushButton::clicked, this, [this] {
      if (text_)
        text_->clear();
    });
  if (auto *close = platform::ui::ControlAs<QPushButton>(this, kCtlMonitorClose))
    connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Opened before a batch, it goes on showing and saving while the batch's dialogs are up.
  new platform::ui::BesideDialogs(this);
  // Kept as a callable member, so OnSave does not depend on the file dialog itself. Cancelling the
  // dialog yields an empty path.
  askPath_ = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save Line Monitor"),
                                        QStringLiteral("line-monitor.txt"),
                                        QStringLiteral("Text files (*.txt)"));
  };
}

CLineMonitorWnd::~CLineMonitorWnd() {
  // The observer registration must not outlive the window; after a normal close this does nothing.
  Attach(false);
}

void CLineMonitorWnd::Attach(bool on) {
  // A window can be shown again without having been closed. Registering twice would store this
  // window as its own predecessor in previous_.
  if (on == attached_)
    return;
  if (on) {
    previous_ = SetLineObserver(this);
  } else if (CurrentLineObserver() == this) {
    // Reached only while this window is still the current observer, so one registered later is not
    // displaced.
    SetLineObserver(previous_);
  }
  attached_ = on;
}

void CLineMonitorWnd::showEvent(QShowEvent *event) {
  Attach(true);
  QWidget::showEvent(event);
}

void CLineMonitorWnd::closeEvent(QCloseEvent *event) {
  // Only the registration ends here; the text collected so far is not cleared.
  Attach(false);
  QWidget::closeEvent(event);
}

void CLineMonitorWnd::OnLineEntry(const LineEntry &entry) {
  if (text_)
    text_->appendPlainText(entry.Formatted());
}

QString CLineMonitorWnd::Text() const {
  return text_ ? text_->toPlainText() : QString();
}

bool CLineMonitorWnd::SaveTo(const QString &nativePath) const {
  QList<QByteArray> lines;
  const QString text = Text();
  // Splitting an empty string would give one empty line, so an empty monitor passes on an empty
  // list instead.
  if (!text.isEmpty())
    for (const QString &line : text.split(QLatin1Char('\n')))
      lines << line.toUtf8();
  return platform::WriteFileAtomically(nativePath, platform::JoinCrLf(lines));
}

void CLineMonitorWnd::OnSave() {
  // An empty path means there is nothing to save to, so the method ends without a message.
  const QString path = askPath_ ? askPath_() : QString();
  if (path.isEmpty())
    return;
  if (!SaveTo(path))
    platform::ShowMessage(QStringLiteral("The line monitor could not be saved to %1.").arg(path),
                          QStringLiteral("Error"), platform::Buttons::Ok, platform::Icon::None,
                          this);
}

} // namespace hostlink::ui
