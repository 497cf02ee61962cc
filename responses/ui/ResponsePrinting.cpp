/*
 * Turns the response window's print requests into jobs for a printer or a PDF file. Attach
 * connects the window's signals, buttons and Save as PDF menu to the three print functions, whose
 * path argument selects the output: empty for the printer, otherwise the PDF to write. A reply is
 * printed from a copy of the list's lines and the signature held by the window, while letters go
 * through a modal dialog. Attach finds the controls by id, so they must exist before it is called.
 */
#include "responses/ui/ResponsePrinting.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Printer.h"
#include "responses/ReplyPrint.h"
#include "responses/ui/CPrintLetterDlg.h"
#include "responses/ui/CResponseDlg.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace responses::ui {

namespace {

// The lines of the window's list as it shows them now.
class WindowLines : public responses::PrintLineSource {
public:
  // The lines are copied once, so count and text stay in step for the whole job even if the window
  // moves to another reply.
  explicit WindowLines(const CResponseDlg &window) : lines_(window.Lines()) {}
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  std::optional<QString> Line(int index) const override {
    // With three lines, index 2 gives the last one and index 3 gives nullopt.
    if (index < 0 || index >= lines_.size())
      return std::nullopt;
    return lines_[index];
  }

private:
  QStringList lines_;
};

// Keeps a control's enabled state equal to another's.
class EnabledMirror : public QObject {
public:
  // The target is the parent and so owns the mirror. The state is copied once here because the
  // event filter sees only later changes.
  EnabledMirror(QWidget *source, QWidget *target) : QObject(target), target_(target) {
    source->installEventFilter(this);
    target->setEnabled(source->isEnabled());
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::EnabledChange && target_)
      target_->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
    // False lets the source still handle its own event.
    return false;
  }

private:
  QPointer<QWidget> target_;
};

// Number "123" with suffix "-letter" gives "123-letter.pdf"; without a number it is
// "reply-letter.pdf".
QString SuggestedName(const CResponseDlg *window, const char *suffix) {
  QString number = QString::fromLatin1(window->CurrentNumber());
  if (number.isEmpty())
    number = QStringLiteral("reply");
  return number + QString::fromLatin1(suffix) + QStringLiteral(".pdf");
}

} // namespace

void PrintReply(CResponseDlg *window, const QString &pdfPath) {
  const WindowLines lines(*window);
  const std::optional<responses::T4Drawing> &signature = window->Signature();
  const responses::PrinterOpener open = [pdfPath] {
    return pdfPath.isEmpty() ? platform::ui::OpenDefaultPrinter()
                             : platform::ui::OpenPdfPrinter(pdfPath);
  };
  // The signature is passed as a pointer into the window's own optional, null when the reply has
  // none, so the window must keep it until printing returns.
  responses::PrintResponse(lines, signature ? &*signature : nullptr, open, window);
}

void PrintLetter(CResponseDlg *window, const QString &pdfPath) {
  CPrintLetterDlg dialog(window, window->CurrentNumber(), pdfPath);
  dialog.exec();
}

void PrintAllLetters(CResponseDlg *window, const QString &pdfPath) {
  if (window->DeliveredNumbers().isEmpty()) {
    platform::ShowMessage(
        QStringLiteral("No package of this batch is delivered: there is no letter "
                       "to print."),
        QStringLiteral("Message"), platform::Buttons::Ok, platform::Icon::None, window);
    return;
  }
  CPrintLetterDlg dialog(window, window->DeliveredNumbers(), pdfPath);
  dialog.exec();
}

// Call once per window: a second call would connect the signals again and print everything twice.
void Attach(CResponseDlg *window) {
  QObject::connect(window, &CResponseDlg::PrintRequested, window,
                   [window] { PrintReply(window, QString()); });
  QObject::connect(window, &CResponseDlg::PrintLetterRequested, window,
                   [window] { PrintLetter(window, QString()); });

  auto *save = platform::ui::ControlAs<QPushButton>(window, kSaveAsPdfButton);
  auto *print = platform::ui::ControlAs<QPushButton>(window, CResponseDlg::kPrint);
  if (print) {
    // Ctrl+P, as everywhere else, does what Print does while Print can be pressed.
    auto *shortcut = new QShortcut(QKeySequence::Print, window);
    QObject::connect(shortcut, &QShortcut::activated, print, [print] {
      if (print->isEnabled())
        print->click();
    });
  }
  auto *letter = platform::ui::Control(window, CResponseDlg::kPrintLetter);
  // Without one of these controls the menu and All Delivered are left out, but the connections
  // made above keep working.
  if (!save || !print || !letter)
    return;
  auto *menu = new QMenu(save);
  QAction *reply = menu->addAction(QStringLiteral("&Reply..."));
  QAction *letterEntry = menu->addAction(QStringLiteral("&Letter..."));
  QAction *allEntry = menu->addAction(QStringLiteral("&All delivered in this batch..."));
  // Menu entries are not widgets, so no EnabledMirror can serve them; their state is read each
  // time the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [letterEntry, allEntry, letter] {
    letterEntry->setEnabled(letter->isEnabled());
    allEntry->setEnabled(letter->isEnabled());
  });
  QObject::connect(reply, &QAction::triggered, window, [window] {
    const QString path = platform::ui::AskPdfFileName(window, SuggestedName(window, ""));
    // An empty path must stop here, since PrintReply would take it as the default printer.
    if (!path.isEmpty())
      PrintReply(window, path);
  });
  QObject::connect(letterEntry, &QAction::triggered, window, [window] {
    const QString path = platform::ui::AskPdfFileName(window, SuggestedName(window, "-letter"));
    if (!path.isEmpty())
      PrintLetter(window, path);
  });
  QObject::connect(allEntry, &QAction::triggered, window, [window] {
    const QString path = platform::ui::AskPdfFileName(window, SuggestedName(window, "-letters"));
    if (!path.isEmpty())
      PrintAllLetters(window, path);
  });
  save->setMenu(menu);
  new EnabledMirror(print, save);
  if (auto *all = platform::ui::ControlAs<QPushButton>(window, kAllLettersButton)) {
    QObject::connect(all, &QPushButton::clicked, window,
                     [window] { PrintAllLetters(window, QString()); });
    new EnabledMirror(letter, all);
  }
}

} // namespace responses::ui
