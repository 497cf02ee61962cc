#pragma once
// Drives and the destination directory. A drive letter stands for a directory that the
// system profile's [drives] section names (C is the home directory without one). A drive's
// current directory is the process's current directory while that lies inside the drive,
// else the drive's root; a typed directory with a leading backslash starts at the root,
// any other at the drive's current directory. ".." never climbs above the drive's root.
#include <QChar>
#include <QString>

#include <optional>

namespace installer {

// Letters below C are diskette drives.
bool IsDisketteDrive(QChar letter);

// Native root of the drive when it names an existing directory; empty otherwise.
QString DriveDirectory(QChar letter);

// The drive's current directory (see above); empty for a drive that does not exist.
QString DriveCurrentDirectory(QChar letter);

// Bytes free on the drive (64 bits); nothing when the drive or the query fails.
std::optional<quint64> DriveFreeBytes(QChar letter);

// Native path of a directory typed for the drive, followed by an optional relative path;
// existing components are matched in any case, missing ones keep the case typed. Empty
// for a drive that does not exist. Nothing is created.
QString DestinationPath(QChar letter, const QString &typed, const QString &relative = {});

// Walks typed (then relative) one component at a time, creating each one that is missing.
// The native directory reached, or empty when a component could not be made.
QString MakeDestinationPath(QChar letter, const QString &typed, const QString &relative = {});

} // namespace installer
