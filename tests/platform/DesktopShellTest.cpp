/*
 * Checks that program groups and items are stored as XDG menu, directory and desktop entry files
 * that a launcher reads back correctly. The fixture points the XDG homes into a temporary tree, so
 * the files land there and not in the user's own menus. A test creates a group, adds items to it,
 * asks the platform for the file paths and reads the files with its own small parser. Where
 * desktop-file-validate is installed, it judges the entries as well.
 */
#include "platform/DesktopShell.h"
#include "tests/support/PeerPrograms.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Points the XDG data and config homes into the tree for the test's lifetime.
class DesktopShellTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(tree.IsValid()); }
  // Returns the first line that begins with the key and an equals sign, with its escapes still in
  // place. A missing file or key gives a null string, so it fails a comparison with any real
  // value.
  static QString Value(const QString &file, const QString &key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      return QString();
    for (const QByteArray &line : f.readAll().split('\n'))
      if (line.startsWith(key.toUtf8() + '='))
        return QString::fromUtf8(line.mid(key.size() + 1));
    return QString();
  }
  // Undoes the string escapes, then the Exec quoting, as a launcher reads the entry.
  static QStringList ExecArguments(const QString &value) {
    // The order of the two passes matters, since the writer quotes first and escapes second. One
    // backslash in a quoted path is stored as four: the first pass leaves two, the second one.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) {
        const QChar next = value[++i];
        text += next == 's'   ? QChar(' ')
                : next == 'n' ? QChar('\n')
                : next == 't' ? QChar('\t')
                              : next;
      } else {
        text += value[i];
      }
    }
    QStringList arguments;
    QString current;
    // Notes that a quote was seen, so that "" still counts as an empty argument while a run of
    // spaces adds none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      // A backslash escapes the next character only inside quotes; outside it is an ordinary
      // character.
      if (quoted && c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '"') {
        quoted = !quoted;
        any = true;
      } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
        current += '%';
        ++i;
      } else if (c == ' ' && !quoted) {
        if (any || !current.isEmpty())
          arguments << current;
        current.clear();
        any = false;
      } else {
        current += c;
      }
    }
    if (any || !current.isEmpty())
      arguments << current;
    return arguments;
  }
  // Any text on the tool's standard output counts as a failure, even with exit code 0, so warnings
  // fail too. On a time-out the tool is killed and output stays unchanged.
  static bool Validates(const QString &file, QString *output) {
    QProcess validate;
    validate.start(testsupport::FindPeer("desktop-file-validate"), {file});
    if (!validate.waitForFinished(30000)) {
      validate.kill();
      validate.waitForFinished();
      return false;
    }
    *output = QString::fromUtf8(validate.readAll());
    return validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0 &&
           output->isEmpty();
  }

  // The tree must be declared first, because the two variables below take their paths from it as
  // they are built.
  testsupport::TempTree tree;
  testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", tree.Path("data").toUtf8()};
  testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", tree.Path("config").toUtf8()};
};

TEST_F(DesktopShellTest, GroupAndItemBecomeAMenuWithAnEntry) {
  ASSERT_TRUE(platform::CreateProgramGroup("QRB - Velantra"));
  // Replacing an item that doesn't exist yet succeeds, so replace and then add works for a first
  // installation as well as for a repeated one.
  ASSERT_TRUE(platform::ReplaceProgramItem("QRB - Velantra", "Velantra"));
  ASSERT_TRUE(platform::AddProgramItem("QRB - Velantra",
                                       {"Velantra", "/opt/qrb/QRB.EXE", "velantra", "/opt/qrb"}));

  const QString item = platform::ProgramItemFile("QRB - Velantra", "Velantra");
  // The names are put in lower case and " - " shrinks to a single hyphen: "QRB - Velantra" becomes
  // qrb-velantra, followed by the item's own name.
  EXPECT_EQ(item, tree.Path("data/applications/velantra-qrb-velantra-velantra.desktop"));
  EXPECT_EQ(Value(item, "Name"), "Velantra");
  EXPECT_EQ(Value(item, "Path"), "/opt/qrb");
  EXPECT_EQ(ExecArguments(Value(item, "Exec")), QStringList({"/opt/qrb/QRB.EXE"}));
  EXPECT_EQ(Value(platform::ProgramGroupDirectoryFile("QRB - Velantra"), "Name"), "QRB - Velantra");
  QFile menu(platform::ProgramGroupMenuFile("QRB - Velantra"));
  ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
  const QByteArray xml = menu.readAll();
  EXPECT_TRUE(xml.contains("<Directory>velantra-qrb-velantra.directory</Directory>"));
  EXPECT_TRUE(xml.contains("<Filename>velantra-qrb-velantra-velantra.desktop</Filename>"));

  // This comes last so that the checks above run whether or not the tool is installed.
  QRB_REQUIRE_PEER("desktop-file-validate");
  QString output;
  EXPECT_TRUE(Validates(item, &output)) << output.toStdString();
  EXPECT_TRUE(Validates(platform::ProgramGroupDirectoryFile("QRB - Velantra"), &output))
      << output.toStdString();
}

TEST_F(DesktopShellTest, PathsCannotChangeTheCommand) {
  ASSERT_TRUE(platform::CreateProgramGroup("G"));
  // Each path holds characters with a meaning in an Exec line or a shell, such as spaces, quotes,
  // backticks, backslashes and percent signs. Each must come back as exactly one argument, equal
  // to the path.
  const char *programs[] = {
      "/opt/my qrb/QRB.EXE", "/opt/q\"rb\"/QRB.EXE",     "/opt/$(rm -rf ~)/QRB.EXE",
      "/opt/`id`/QRB.EXE",   "/opt/back\\slash/QRB.EXE", "/opt/100%/%f QRB.EXE",
      "/opt/semi;colon/x",
  };
  for (const char *program : programs) {
    // Removes the entry of the previous round, so each path is written to a fresh file under the
    // same name.
    ASSERT_TRUE(platform::ReplaceProgramItem("G", "Item"));
    ASSERT_TRUE(platform::AddProgramItem("G", {"Item", program, "", "/opt/dir with space"}));
    const QString file = platform::ProgramItemFile("G", "Item");
    EXPECT_EQ(ExecArguments(Value(file, "Exec")), QStringList({program})) << program;
    if (!testsupport::FindPeer("desktop-file-validate").isEmpty()) {
      QString output;
      EXPECT_TRUE(Validates(file, &output)) << program << ": " << output.toStdString();
    }
  }
}

// Adding fails without the group and for a program path that isn't absolute. Replacing removes
// only the named item, both its file and its mention in the menu, and a blank group name is
// refused.
TEST_F(DesktopShellTest, ReplaceRemovesTheItemAndAddNeedsTheGroup) {
  EXPECT_FALSE(platform::AddProgramItem("Missing", {"X", "/bin/true", "", "/"}));
  ASSERT_TRUE(platform::CreateProgramGroup("G"));
  EXPECT_FALSE(platform::AddProgramItem("G", {"X", "relative/path", "", "/"}));
  ASSERT_TRUE(platform::AddProgramItem("G", {"First", "/bin/true", "", "/"}));
  ASSERT_TRUE(platform::AddProgramItem("G", {"Second", "/bin/true", "", "/"}));
  ASSERT_TRUE(platform::ReplaceProgramItem("G", "First"));
  EXPECT_FALSE(QFileInfo::exists(platform::ProgramItemFile("G", "First")));
  EXPECT_TRUE(QFileInfo::exists(platform::ProgramItemFile("G", "Second")));
  QFile menu(platform::ProgramGroupMenuFile("G"));
  ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
  const QByteArray xml = menu.readAll();
  // File names in the menu are in lower case, so the search is for "first" and not "First".
  EXPECT_FALSE(xml.contains("first"));
  EXPECT_TRUE(xml.contains("velantra-g-second.desktop"));
  EXPECT_FALSE(platform::CreateProgramGroup("  "));
}

} // namespace
