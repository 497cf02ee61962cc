#pragma once
// The desktop shell's program groups, as freedesktop menu entries: a group is a submenu
// (a .menu file merged into the user's applications menu and a .directory file naming it),
// an item is a .desktop file in $XDG_DATA_HOME/applications whose working directory is the
// item's. An item names its program in TryExec too, so that menus hide it once the program
// is gone (a package removed, an installation deleted). Files carry the "velantra-" vendor prefix.
// Outside text (paths, titles) is quoted so that it can never change the command an item runs.
#include <QString>
#include <QStringList>

namespace platform {

// One program item of a group.
struct ShellItem {
  QString title;            // shown in the menu
  QString program;          // full native path of the program to start
  QString icon;             // an icon name, or a full path of an icon file; may be empty
  QString workingDirectory; // native directory the program starts in
  QString windowClass = {}; // the class of the program's windows, so launchers match them
  QString keywords = {};    // search words for the menu, separated by ';'
};

// Creates the group (or keeps it when it exists); false when its files cannot be written.
bool CreateProgramGroup(const QString &group);
// Removes the group's item of that title, if any, so that an item added next replaces it.
bool ReplaceProgramItem(const QString &group, const QString &title);
// Adds an item to an existing group; false when the group is missing or a file cannot be written.
bool AddProgramItem(const QString &group, const ShellItem &item);

// The working directories of the group's items (to say where their data is).
QStringList ProgramGroupDirectories(const QString &group);
// Removes the group with every item; true when nothing of it is left (also when it was gone).
bool RemoveProgramGroup(const QString &group);

// Where the files go (for checks): the .menu, the .directory and an item's .desktop file.
QString ProgramGroupMenuFile(const QString &group);
QString ProgramGroupDirectoryFile(const QString &group);
QString ProgramItemFile(const QString &group, const QString &title);

// The Exec value that runs program with no arguments, quoted for a desktop entry.
QString DesktopExecValue(const QString &program);

} // namespace platform
