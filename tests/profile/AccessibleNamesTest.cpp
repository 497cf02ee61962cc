/*
 * Reads the name Qt's accessibility interface gives for the controls of two dialogs and checks
 * them against the expected texts. Each test builds its dialog without showing it, has
 * AccessibleNames collect a map from object name to accessible name, and then compares that map. A
 * final pass over the whole map catches controls that are missing from the expected texts but have
 * no name at all.
 */
#include "profile/ui/CCommSettingsDlg.h"
#include "profile/ui/CPortsDlg.h"

#include "platform/MessageBox.h"
#include "tests/profile/ProfileFixture.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <map>

namespace {

// What a screen reader hears for each numbered control of a dialog, asked through Qt's
// accessibility interface; rules and frames have nothing to say and are left out.
std::map<QString, QString> AccessibleNames(const QWidget &dialog) {
  // Keyed by object name, so if two controls shared one, only the later one visited would be
  // reported.
  std::map<QString, QString> names;
  for (QWidget *control : dialog.findChildren<QWidget *>()) {
    // findChildren searches all levels, so the parent check drops the inner parts of a control,
    // such as the edit field within a combo box.
    if (!control->objectName().startsWith(QLatin1Char('c')) || control->parentWidget() != &dialog)
      continue;
    // QLabel derives from QFrame, so a cast to QFrame alone would drop the labels too; only an
    // object whose class is exactly QFrame is skipped.
    if (qobject_cast<QFrame *>(control) && !qobject_cast<QLabel *>(control) &&
        control->metaObject()->className() == QByteArray("QFrame"))
      continue;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    if (!face) {
      // An empty entry instead of a skipped one lets the tests' isEmpty checks fail for a control
      // without an interface.
      names[control->objectName()] = QString();
      continue;
    }
    // Combo boxes report their value as their name on this platform and are named by the
    // label they are related to; every other control by its name.
    const auto labels = face->relations(QAccessible::Label);
    names[control->objectName()] = face->role() == QAccessible::ComboBox && !labels.isEmpty()
                                       ? labels.first().first->text(QAccessible::Name)
                                       : face->text(QAccessible::Name);
  }
  return names;
}

using AccessibleNamesTest = ProfileFixture;

TEST_F(AccessibleNamesTest, EveryControlOfCommunicationsSettingsHasAName) {
  // Declared before the dialog, so it is destroyed after it.
  platform::ScriptedMessageBoxes boxes;
  profile::ui::CCommSettingsDlg dialog;
  const std::map<QString, QString> names = AccessibleNames(dialog);
  const std::map<QString, QString> expected{{"c930", "Primary Phone Number"},
                                            {"c1220", "Secondary Phone Number "},
                                            {"c220", "Com Port:"},
                                            {"c150", "Baud Rate:"},
                                            {"c670", "File Transfer Method:"},
                                            {"c770", "Modem Init Characters"},
                                            {"c199", "Network Log-on..."},
                                            {"c1", "OK"},
                                            {"c2", "Cancel"},
                                            {"c198", "D"},
                                            {"c196", "Ports..."}};
  for (const auto &[control, name] : expected) {
    // at() throws for a missing key, so presence is asserted first.
    ASSERT_TRUE(names.count(control)) << control.toStdString();
    EXPECT_EQ(names.at(control), name) << control.toStdString();
  }
  for (const auto &[control, name] : names)
    EXPECT_FALSE(name.isEmpty()) << control.toStdString() << " has no accessible name";
}

TEST_F(AccessibleNamesTest, PortsDialogNamesItsBoxesAndButtons) {
  platform::ScriptedMessageBoxes boxes;
  profile::ui::CPortsDlg dialog(nullptr, 2400, {});
  const std::map<QString, QString> names = AccessibleNames(dialog);
  EXPECT_EQ(names.at("c3001"), "COM1:");
  EXPECT_EQ(names.at("c3004"), "COM4:");
  EXPECT_EQ(names.at("c3011"), "Test COM1");
  EXPECT_EQ(names.at("c3014"), "Test COM4");
  EXPECT_EQ(names.at("c3020"), "Test result");
  for (const auto &[control, name] : names)
    EXPECT_FALSE(name.isEmpty()) << control.toStdString() << " has no accessible name";
}

} // namespace
