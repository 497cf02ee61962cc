#pragma once
// What the entry-dialog tests do as the user does: type into the focused control, paste
// through the clipboard with Ctrl+V, and look at where the focus is; and the fixture they
// share, which answers boxes, counts every attempt to open the port (rejected input must
// never make one) and records beeps and help requests.
#include "link/KitPorts.h"
#include "link/Line.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace inquirytest {

inline QWidget *Focused() {
  return QApplication::focusWidget();
}

// Types text where the focus is, one key at a time; a line feed is the Enter key.
inline void TypeHere(const QString &text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0 && Focused() != nullptr)
      QTest::keyClick(Focused(), Qt::Key_Return);
    if (Focused() != nullptr && !lines[i].isEmpty())
      QTest::keyClicks(Focused(), lines[i]);
  }
}

// Puts text on the clipboard and pastes it with Ctrl+V into widget.
inline void PasteInto(QWidget *widget, const QString &text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// The two ways a batch against the simulator ends without replies: the host answers with an
// error, or the user cancels while the reply is awaited.
struct BatchFailure {
  const char *name;
  QStringList simulatorArguments;
  bool cancel;
  const char *message;
};
inline const BatchFailure kBatchFailures[] = {
    {"host error", {"--host-error", "1"}, false, "HOST SYSTEM ERROR - PLEASE TRY AGAIN LATER"},
    {"cancel while the reply is awaited",
     {"--reply-delay", "600000"},
     true,
     "Operation canceled at the user's request"},
};

class EntryDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetLinkState();
    previousOpener_ = SetPortOpener([this](const QString &target, long speed) {
      ++portOpens_;
      return hostlink::OpenPortTarget(target, speed);
    });
    previousDesktop_ = platform::SetDesktopServices({{},
                                                     [this] { ++beeps_; },
                                                     [this](const platform::HelpRequest &r) {
                                                       helpContexts_.append(r.context);
                                                       return true;
                                                     }});
  }
  void TearDown() override {
    platform::SetDesktopServices(previousDesktop_);
    SetPortOpener(previousOpener_);
    ResetLinkState();
  }

  // A dialog shown and made the active window.
  template <class Dialog> static std::unique_ptr<Dialog> OpenShown() {
    auto dlg = std::make_unique<Dialog>();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    return dlg;
  }

  platform::ScriptedMessageBoxes boxes_;
  QList<unsigned long> helpContexts_;
  int portOpens_ = 0;
  int beeps_ = 0;

private:
  PortOpener previousOpener_;
  platform::DesktopServices previousDesktop_;
};

} // namespace inquirytest
