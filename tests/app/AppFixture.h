#pragma once
// A private installation directory with helpers to make users, read their records, and
// drive the program's modal dialogs and message boxes.
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "profile/ProfileStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

class AppFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.IsValid());
    profile::SetCurrentUserId(QString());
    profile::SetDebugMode(false);
    profile::SetSignInCancelled(false);
    platform::DesktopServices services;
    services.beep = [this] { ++beeps; };
    services.showHelp = [this](const platform::HelpRequest &request) {
      helpRequests.append(request.contents ? 0ul : request.context);
      return true;
    };
    services.setWaitCursor = [](bool) {};
    previousServices = platform::SetDesktopServices(services);
  }
  void TearDown() override {
    platform::SetDesktopServices(previousServices);
    profile::SetCurrentUserId(QString());
    profile::SetDebugMode(false);
    profile::SetSignInCancelled(false);
  }

  // Makes DAT\<id>\TMP and, when shipper is given, a sys.dat with it and inUse.
  void MakeUser(const QString &id, const QString &shipper = {}, int inUse = 0,
                const QString &recordId = {}) {
    ASSERT_TRUE(tree.MakeDir(QStringLiteral("DAT/%1/TMP").arg(id)));
    if (shipper.isEmpty() && inUse == 0 && recordId.isEmpty())
      return;
    const QString previous = profile::CurrentUserId();
    profile::SetCurrentUserId(id);
    profile::UserProfile record(profile::UserProfile::NoLoad{});
    record.SetInUse(static_cast<std::uint16_t>(inUse));
    record.SetShipperNumber(shipper);
    if (!recordId.isEmpty())
      record.SetUserId(recordId);
    ASSERT_TRUE(record.Save());
    profile::SetCurrentUserId(previous);
  }

  // The stored record of id (all zeros when missing).
  profile::UserProfile Record(const QString &id) {
    profile::UserProfile record(profile::UserProfile::NoLoad{});
    record.LoadFrom(tree.Path(QStringLiteral("DAT/%1/sys.dat").arg(id)));
    return record;
  }

  // A file named as the program names it (any case).
  static QByteArray ReadSystemFile(const QString &systemPath) {
    QFile file(platform::ResolvePath(systemPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static QString Text(const char *latin1) { return QString::fromLatin1(latin1); }

  testsupport::TempTree tree;
  platform::ScriptedMessageBoxes boxes;
  platform::ManualClock clock;
  platform::DesktopServices previousServices;
  QList<unsigned long> helpRequests; // 0 stands for the contents
  int beeps = 0;
};

// Clicks a push button of a dialog by its number.
inline void Click(QWidget *dialog, int id) {
  auto *button = dialog->findChild<QPushButton *>(QStringLiteral("c%1").arg(id));
  ASSERT_NE(button, nullptr) << "no button " << id;
  button->click();
}

// Types into an edit box or the edit field of a combo box, as a user would.
inline void Type(QWidget *dialog, int id, const QString &text) {
  QWidget *control = dialog->findChild<QWidget *>(QStringLiteral("c%1").arg(id));
  ASSERT_NE(control, nullptr) << "no control " << id;
  QLineEdit *edit = qobject_cast<QLineEdit *>(control);
  if (auto *combo = qobject_cast<QComboBox *>(control))
    edit = combo->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// True when the focus of dialog is in control id (or inside it, for a combo box's edit).
inline bool FocusIn(QDialog *dialog, int id) {
  QWidget *control = dialog->findChild<QWidget *>(QStringLiteral("c%1").arg(id));
  QWidget *focus = dialog->focusWidget();
  return control != nullptr && focus != nullptr &&
         (focus == control || control->isAncestorOf(focus));
}

// The text of an edit box, or the current text of a combo box.
inline QString BoxText(QDialog *dialog, int id) {
  QWidget *control = dialog->findChild<QWidget *>(QStringLiteral("c%1").arg(id));
  if (auto *combo = qobject_cast<QComboBox *>(control))
    return combo->currentText();
  if (auto *edit = qobject_cast<QLineEdit *>(control))
    return edit->text();
  return QStringLiteral("<none>");
}

// Runs a modal dialog with one step; a dialog still open after the step is cancelled.
inline int RunDialog(QDialog &dialog, const std::function<void(QDialog *)> &step) {
  testsupport::ModalDriver driver;
  driver.Then(dialog.objectName(), [&](QDialog *shown) {
    step(shown);
    if (shown->isVisible())
      shown->reject();
  });
  const int result = dialog.exec();
  EXPECT_FALSE(driver.TimedOut());
  return result;
}
