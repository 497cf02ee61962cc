/*
 * Keeps program groups purely as files: group names and item titles are turned into file names,
 * and those names tie the menu, directory and item files together. Nothing is held in memory, so a
 * group counts as existing when its menu file does, and its items are found by listing the
 * applications directory. WriteMenu rebuilds the whole menu from that listing, which is why adding
 * or replacing an item changes the item file first and the menu afterwards. CreateProgramGroup has
 * to succeed before AddProgramItem accepts items.
 */
#include "platform/DesktopShell.h"

#include "platform/BaseDirectories.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// Part of every file name built here; changing it would leave groups already written unreachable,
// since they are located by name.
constexpr const char *kVendor = "velantra";

// A file-name part from a title: lower-case letters and digits, other runs become '-'.
QString Slug(const QString &text) {
  // "Games & Tools" gives "games-tools": the space adds a dash, and "&" and the second space add
  // none because the slug already ends in one. Titles that differ only in case or punctuation give
  // the same slug.
  QString slug;
  for (QChar c : text.toLower()) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      slug += c;
    else if (!slug.endsWith(QLatin1Char('-')))
      slug += QLatin1Char('-');
  }
  while (slug.startsWith(QLatin1Char('-')))
    slug.remove(0, 1);
  while (slug.endsWith(QLatin1Char('-')))
    slug.chop(1);
  // A text without any ASCII letter or digit would leave an empty file-name part, so it gets a
  // fixed one.
  return slug.isEmpty() ? QStringLiteral("item") : slug;
}

QString GroupId(const QString &group) {
  return QLatin1String(kVendor) + QLatin1Char('-') + Slug(group);
}

// A string value of a desktop entry: one line, with the escapes the format defines.
QString EntryString(const QString &text) {
  // Building a new string character by character keeps the backslashes added here from being
  // escaped again.
  QString escaped;
  for (QChar c : text) {
    if (c == QLatin1Char('\\'))
      escaped += QLatin1String("\\\\");
    else if (c == QLatin1Char('\n'))
      escaped += QLatin1String("\\n");
    else if (c == QLatin1Char('\r'))
      escaped += QLatin1String("\\r");
    else if (c == QLatin1Char('\t'))
      escaped += QLatin1String("\\t");
    else
      escaped += c;
  }
  return escaped;
}

QString XmlText(const QString &text) {
  return text.toHtmlEscaped();
}

bool WriteText(const QString &path, const QString &text) {
  // The parent directories must exist before the write; when they cannot be made, the write is not
  // tried.
  return QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileAtomically(path, text.toUtf8());
}

QString ApplicationsDir() {
  return DataHome() + QStringLiteral("/applications");
}

// The item files of a group, by name.
QStringList GroupItems(const QString &group) {
  return QDir(ApplicationsDir())
      .entryList({GroupId(group) + QStringLiteral("-*.desktop")}, QDir::Files, QDir::Name);
}

// Rewrites the group's menu file with every item file the group has.
bool WriteMenu(const QString &group) {
  // The items come from disk, so callers must have finished writing or removing item files before
  // this runs.
  const QString id = GroupId(group);
  const QStringList items = GroupItems(group);
  QString menu =
      QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                     "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n");
  menu += QStringLiteral("    <Name>%1</Name>\n    <Directory>%1.directory</Directory>\n"
                         "    <Include>\n")
              .arg(XmlText(id));
  for (const QString &item : items)
    menu += QStringLiteral("      <Filename>%1</Filename>\n").arg(XmlText(item));
  menu += QStringLiteral("    </Include>\n  </Menu>\n</Menu>\n");
  return WriteText(ProgramGroupMenuFile(group), menu);
}

} // namespace

QString ProgramGroupMenuFile(const QString &group) {
  return ConfigHome() + QStringLiteral("/menus/applications-merged/") + GroupId(group) +
         QStringLiteral(".menu");
}

QString ProgramGroupDirectoryFile(const QString &group) {
  return DataHome() + QStringLiteral("/desktop-directories/") + GroupId(group) +
         QStringLiteral(".directory");
}

QString ProgramItemFile(const QString &group, const QString &title) {
  return ApplicationsDir() + QLatin1Char('/') + GroupId(group) + QLatin1Char('-') + Slug(title) +
         QStringLiteral(".desktop");
}

QString DesktopExecValue(const QString &program) {
  // Inside double quotes the Exec rules escape " ` $ and \ with a backslash; '%' introduces a
  // field code and is doubled. The string escapes of the file format then apply on top.
  QString quoted = QStringLiteral("\"");
  // Two layers of escaping: the path /a$b%c first becomes "/a\$b%%c" with its quotes, then
  // EntryString doubles the backslash to give "/a\\$b%%c". A backslash in the path therefore ends
  // up as four.
  for (QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    if (c == QLatin1Char('%'))
      quoted += QLatin1Char('%');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  return EntryString(quoted);
}

bool CreateProgramGroup(const QString &group) {
  if (group.trimmed().isEmpty())
    return false;
  const QString directory = QStringLiteral("[Desktop Entry]\nVersion=1.4\nType=Directory\n"
                                           "Name=%1\n")
                                .arg(EntryString(group));
  // The menu file comes last because its presence marks the group as existing. For a group that
  // already has items, WriteMenu lists them again, so they stay in the menu.
  return WriteText(ProgramGroupDirectoryFile(group), directory) && WriteMenu(group);
}

QStringList ProgramGroupDirectories(const QString &group) {
  QStringList directories;
  for (const QString &item : GroupItems(group)) {
    const std::optional<QByteArray> entry = ReadWholeFile(ApplicationsDir() + '/' + item);
    if (!entry)
      continue;
    // Splitting at newlines is enough because EntryString never leaves a raw newline inside a
    // value.
    for (const QByteArray &line : entry->split('\n'))
      if (line.startsWith("Path=")) {
        // The escapes EntryString writes, undone.
        QString path;
        const QString value = QString::fromUtf8(line.mid(5));
        for (qsizetype i = 0; i < value.size(); ++i) {
          if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            // Taking the escaped character together with its backslash keeps the scan in step: an
            // escaped backslash followed by "n" yields a backslash and an "n", not a newline. The
            // last case covers the escaped backslash itself.
            const QChar next = value[++i];
            path += next == QLatin1Char('n')   ? QChar('\n')
                    : next == QLatin1Char('r') ? QChar('\r')
                    : next == QLatin1Char('t') ? QChar('\t')
                                               : next;
          } else {
            path += value[i];
          }
        }
        if (!directories.contains(path))
          directories << path;
      }
  }
  return directories;
}

bool RemoveProgramGroup(const QString &group) {
  bool gone = true;
  // The removal stands left of "&& gone" so that it is still tried after an earlier one has
  // failed.
  for (const QString &item : GroupItems(group))
    gone = QFile::remove(ApplicationsDir() + '/' + item) && gone;
  for (const QString &file : {ProgramGroupMenuFile(group), ProgramGroupDirectoryFile(group)})
    gone = (!QFileInfo::exists(file) || QFile::remove(file)) && gone;
  return gone;
}

bool ReplaceProgramItem(const QString &group, const QString &title) {
  const QString file = ProgramItemFile(group, title);
  if (QFileInfo::exists(file) && !QFile::remove(file))
    return false;
  // Rewriting the menu drops the removed item's name from it. Without a group there is no menu to
  // update, and that counts as success.
  return !QFileInfo::exists(ProgramGroupMenuFile(group)) || WriteMenu(group);
}

bool AddProgramItem(const QString &group, const ShellItem &item) {
  // Refuses a missing group, a blank title and a relative program path before anything is written.
  if (!QFileInfo::exists(ProgramGroupMenuFile(group)) || item.title.trimmed().isEmpty() ||
      !QDir::isAbsolutePath(item.program))
    return false;
  QString entry = QStringLiteral("[Desktop Entry]\nVersion=1.4\nType=Application\n");
  entry += QStringLiteral("Name=%1\n").arg(EntryString(item.title));
  // TryExec holds a plain path, so it gets only the string escapes; the command quoting belongs to
  // Exec alone.
  entry += QStringLiteral("TryExec=%1\n").arg(EntryString(item.program));
  entry += QStringLiteral("Exec=%1\n").arg(DesktopExecValue(item.program));
  if (!item.workingDirectory.isEmpty())
    entry += QStringLiteral("Path=%1\n").arg(EntryString(item.workingDirectory));
  if (!item.icon.isEmpty())
    entry += QStringLiteral("Icon=%1\n").arg(EntryString(item.icon));
  if (!item.windowClass.isEmpty())
    entry += QStringLiteral("StartupWMClass=%1\n").arg(EntryString(item.windowClass));
  entry += QStringLiteral("Terminal=false\nCategories=Office;\n");
  if (!item.keywords.isEmpty())
    entry += QStringLiteral("Keywords=%1\n").arg(EntryString(item.keywords));
  // The item file must be on disk before WriteMenu lists the directory, or the new item would be
  // left out of the menu.
  return WriteText(ProgramItemFile(group, item.title), entry) && WriteMenu(group);
}

} // namespace platform
