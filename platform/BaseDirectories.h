#pragma once
// The user's base directories by the XDG rules: $XDG_CONFIG_HOME and $XDG_DATA_HOME when
// they hold an absolute path; a relative or empty value counts as unset, and the defaults
// ~/.config and ~/.local/share stand in. Every per-user file outside the installation is
// found through these two.
#include <QString>

namespace platform {

QString ConfigHome();
QString DataHome();
// The program's own directory below ConfigHome ("<config>/velantra").
QString ProgramConfigDirectory();

} // namespace platform
