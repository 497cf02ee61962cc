#pragma once
// Changes to the system profile. The file is edited line by line, so every other section,
// key, comment and blank line stays as it was; a key is changed where it stands (its
// spelling kept), a new key goes after the last entry of its section, a new section at
// the end. The file is replaced atomically: a failed write leaves the old file whole.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

using ProfileKeyValue = QPair<QString, QString>;

// The profile text with each key of section set to its value. Line ends follow the text
// (CR LF when its first line has one, else LF); the text is read and written as UTF-8.
QByteArray WithProfileStrings(const QByteArray &profileText, const QString &section,
                              const QList<ProfileKeyValue> &values);

// Sets the keys in the system profile file (created when missing). False when the file
// exists but cannot be read, or the new file cannot be written; the old file is kept.
bool WriteProfileStrings(const QString &section, const QList<ProfileKeyValue> &values);

} // namespace platform
