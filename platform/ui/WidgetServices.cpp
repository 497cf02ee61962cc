/*
 * Connects the program's message box and desktop hooks to Qt widgets. InstallWidgetServices
 * registers one responder object and a set of callbacks; from then on a message request goes to
 * Respond, which builds a modal QMessageBox, waits for it and turns the button pressed into an
 * Answer. Nothing is kept from one box to the next. QApplication must exist before a hook is
 * called, since the fonts, cursors and windows used here depend on it.
 */
#include "platform/ui/WidgetServices.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform::ui {

namespace {

// Real boxes: modal to the owner's window, or to the active window when there is none.
class WidgetMessageBoxes : public MessageBoxResponder {
public:
  Answer Respond(const MessageRequest &request, QObject *owner) override {
    // A null owner, or one that is a QObject but no widget, yields null here and falls through to
    // the active window.
    QWidget *parent = qobject_cast<QWidget *>(owner);
    if (!parent)
      parent = QApplication::activeWindow();
    if (!parent) // over the main window, not in the middle of the screen
      parent = MainWindow();
    QMessageBox box(parent);
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    switch (request.icon) {
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    }
    if (request.buttons == Buttons::OkCancel) {
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    // Wide enough for the whole caption with the title bar's buttons beside it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
      const int captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                                   .horizontalAdvance(request.caption);
      grid->addItem(
          new QSpacerItem(captionWidth + 120, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
          grid->rowCount(), 0, 1, grid->columnCount());
    }
    QPushButton *action =
        request.action.isEmpty() ? nullptr : box.addButton(request.action, QMessageBox::ActionRole);
    const int result = box.exec();
    // A custom button has no StandardButton value, so the action is recognised by its pointer
    // before result is read; otherwise it would come back as Cancel.
    if (action != nullptr && box.clickedButton() == action)
      return Answer::Action;
    return result == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
  }
};

} // namespace

void InstallWidgetServices() {
  // Static because the responder is registered by address and must outlive this call.
  static WidgetMessageBoxes boxes;
  SetMessageBoxResponder(&boxes);
  DesktopServices services;
  services.setWaitCursor = [](bool on) {
    // Qt stacks override cursors, so each on needs its own off: two on and one off still show the
    // wait cursor.
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  services.beep = [] { QApplication::beep(); };
  services.showHelp = [](const HelpRequest &request) {
    HelpWindow *window = ProgramHelpWindow();
    return request.contents ? window->ShowContents() : window->ShowContext(request.context);
  };
  SetDesktopServices(std::move(services));
}

} // namespace platform::ui
