/*
 * Carries an installation from the user's entries to files on disk and a menu entry. The session
 * keeps three things between steps: the user's profile, the communications settings with their
 * phone numbers free of any dialing prefix, and the install directory. ReadExisting may fill the
 * first two from an earlier installation, Check judges the entries against them, and
 * MakeDirectories must succeed before the steps that save, copy or create the menu entry, since
 * they build their paths on the directory it sets. Those later steps return nothing on success and
 * otherwise the path of the file concerned.
 */
#include "installer/InstallSession.h"

#include "installer/Destination.h"
#include "installer/InstallTexts.h"
#include "platform/DesktopShell.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "profile/ui/UserCreation.h"
#include "qrb/BuildSettings.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace installer {

namespace {

using profile::CommField;

QString Text(const char *latin1) {
  return QString::fromLatin1(latin1);
}

// A file below a directory, any case matched.
QString Below(const QString &directory, const QString &relative) {
  return platform::ResolvePath(directory + QLatin1Char('/') + relative);
}

// The line's number without a dialing prefix: the part after its first comma, if any.
QByteArray BareNumber(const QByteArray &line) {
  // Only the first comma counts: "9,5551234" gives "5551234", and "9,1,5551234" gives "1,5551234".
  const qsizetype comma = line.indexOf(',');
  return comma < 0 ? line : line.mid(comma + 1);
}

// The communications lines the installer starts from.
profile::CommSettings InstallerDefaults() {
  // These values serve twice: as the settings a new session starts with, and in SaveUserFiles as
  // the filler for empty fields.
  profile::CommSettings settings(profile::CommSettings::NoLoad{});
  const std::pair<CommField, QByteArray> defaults[] = {
      {CommField::PrimaryPhone, profile::CommFieldDefault(CommField::PrimaryPhone)},
      {CommField::SecondaryPhone, profile::InstallerSecondaryNumber()},
      {CommField::AccessMethod, "S"},
      {CommField::HostName, "ZORERI"},
      {CommField::PortIndex, "1"},
      {CommField::ModemInit, "ATE0V1L0Y1&D2&C1"},
      {CommField::Speed, "2400"},
      {CommField::TransferMethod, "1"},
  };
  for (const auto &[field, value] : defaults)
    settings.SetField(field, value);
  return settings;
}

bool HasEmptyField(const profile::CommSettings &settings) {
  for (int i = 0; i < profile::kCommFieldCount; ++i)
    if (settings.Field(static_cast<CommField>(i)).isEmpty())
      return true;
  return false;
}

// Removes a file when it is there; false only when it is there and stays.
bool RemoveIfPresent(const QString &path) {
  return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

// Puts the prefix before the number with a comma between them, unless the prefix already has one:
// "9" and "5551234" give "9,5551234", and so does "9,". BareNumber undoes this for a prefix whose
// only comma is its last character.
QByteArray WithPrefix(const QByteArray &prefix, const QByteArray &number) {
  return prefix.contains(',') ? prefix + number : prefix + ',' + number;
}

InstallSession::InstallSession(QString mediumDirectory)
    : medium_(std::move(mediumDirectory)), settings_(InstallerDefaults()) {}

ExistingInstallation InstallSession::ReadExisting(const QString &drive, const QString &directory,
                                                  const QString &userId) {
  profile_.Clear();
  ExistingInstallation existing;
  // The ID becomes part of a path below, so it has to pass the rule before any path is built.
  if (drive.isEmpty() || !profile::IsAcceptableUserId(userId))
    return existing;
  const QString userDirectory =
      DestinationPath(drive[0], directory, QStringLiteral("dat/") + userId);
  if (userDirectory.isEmpty() ||
      !profile_.LoadFrom(Below(userDirectory, QStringLiteral("sys.dat")))) {
    profile_.Clear();
    return existing;
  }
  existing.found = true;
  existing.shipperNumber = profile_.ShipperNumber();
  // Without a log.fil the lines in memory and the port and speed boxes stay as they are.
  profile::CommSettings read(profile::CommSettings::NoLoad{});
  // Loaded into a separate object so that a failed load cannot disturb settings_.
  if (!read.LoadFrom(Below(userDirectory, QStringLiteral("log.fil"))))
    return existing;
  settings_ = read;

  bool ok = false;
  // A port that is not a number or lies outside 0 to kPortCount - 1 leaves the result's initial
  // port index in place; an unlisted speed does the same for the speed index.
  const int port = settings_.PortIndex().toInt(&ok);
  if (ok && port >= 0 && port < kPortCount)
    existing.portIndex = port;
  for (int i = 0; i < static_cast<int>(kSpeeds.size()); ++i)
    if (settings_.Speed() == kSpeeds[i])
      existing.speedIndex = i;
  // The prefix must be taken before the lines are stripped below. "9,5551234" yields the prefix
  // "9" and leaves "5551234" in memory; an unstripped line would be saved as "9,9,5551234".
  const QByteArray secondary = settings_.SecondaryPhone();
  if (secondary.contains(','))
    existing.prefix = QString::fromLatin1(secondary.left(secondary.indexOf(',')));
  for (CommField line : {CommField::PrimaryPhone, CommField::SecondaryPhone})
    settings_.SetField(line, BareNumber(settings_.Field(line)));
  return existing;
}

// Returns the first refusal, with the control it concerns, or nothing when all entries pass. The
// order matters: the drive letter is read only after the test for an empty drive, and the drive
// itself is queried last. The prefix test uses the phone lines in settings_, so its outcome
// depends on what ReadExisting loaded.
std::optional<Refusal> InstallSession::Check(const Entries &entries) const {
  const QString caption = Text(kCaption);
  if (entries.userId.size() < kUserIdLength)
    return Refusal{Text(kUserIdShortText), caption, kCtlUserId};
  // The main program's rule, so that the ID names one user directory inside DAT.
  if (!profile::IsAcceptableUserId(entries.userId))
    return Refusal{Text(profile::ui::kBadUserIdText), caption, kCtlUserId};
  if (entries.shipperNumber.size() < kMinShipperLength)
    return Refusal{Text(kShipperShortText), caption, kCtlShipper};
  if (entries.drive.isEmpty())
    return Refusal{Text(kDriveRequiredText), caption, kCtlDrive};
  const QChar drive = entries.drive[0];
  if (IsDisketteDrive(drive))
    return Refusal{Text(kDisketteText), caption, kCtlDrive};
  if (entries.directory.isEmpty())
    return Refusal{Text(kDirectoryRequiredText), caption, kCtlDirectory};
  if (!entries.prefix.isEmpty()) {
    const QByteArray prefix = entries.prefix.toLatin1();
    // A prefixed line may be at most one character shorter than the field: a width of 20 would
    // allow 19, counting the comma that WithPrefix adds.
    const int room = profile::CommFieldWidth(CommField::PrimaryPhone) - 1;
    for (CommField line : {CommField::PrimaryPhone, CommField::SecondaryPhone})
      if (WithPrefix(prefix, settings_.Field(line)).size() > room)
        return Refusal{Text(kPrefixTooLongText), caption, kCtlPrefix};
  }
  if (DriveDirectory(drive).isEmpty())
    return Refusal{Text(kNoDriveText), caption, kCtlDrive};
  // A failed query counts as 0 bytes free, so it is refused like a full drive.
  const quint64 free = DriveFreeBytes(drive).value_or(0);
  if (free < kRequiredFreeBytes)
    return Refusal{Text(kNoSpaceText)
                       .arg(QStringLiteral("\""), QString(drive.toUpper()), QStringLiteral("\""),
                            QString::number(free)),
                   Text(kNoSpaceCaption), 0};
  return std::nullopt;
}

// Walking down to the user's TMP directory also creates the install directory, DAT and the user's
// own directory on the way. installDirectory_ is emptied first, so after a failure it does not
// name the directory of an earlier attempt.
bool InstallSession::MakeDirectories(const Entries &entries) {
  installDirectory_.clear();
  const QChar drive = entries.drive.isEmpty() ? QChar() : entries.drive[0];
  if (MakeDestinationPath(drive, entries.directory,
                          QStringLiteral("DAT/%1/TMP").arg(entries.userId))
          .isEmpty())
    return false;
  installDirectory_ = DestinationPath(drive, entries.directory);
  return !installDirectory_.isEmpty();
}

QString InstallSession::UserFile(const QString &userId, const char *name) const {
  return Below(installDirectory_, QStringLiteral("dat/%1/%2").arg(userId, Text(name)));
}

std::optional<QString> InstallSession::SaveUserFiles(const Entries &entries) {
  profile_.SetText(profile::ProfileField::FormatTag, QStringLiteral("QRB1"));
  profile_.SetText(profile::ProfileField::ProductTag, QStringLiteral("QRBVELA"));
  profile_.SetShipperNumber(entries.shipperNumber);
  profile_.SetUserId(entries.userId);
  const QString record = UserFile(entries.userId, "sys.dat");
  if (!profile_.SaveTo(record))
    return record;

  // A speed index outside the table, such as -1 for no choice, falls back to the default instead
  // of reading past the array.
  const int speed = entries.speedIndex >= 0 && entries.speedIndex < static_cast<int>(kSpeeds.size())
                        ? entries.speedIndex
                        : kDefaultSpeedIndex;
  settings_.SetField(CommField::Speed, kSpeeds[static_cast<std::size_t>(speed)]);
  settings_.SetField(CommField::PortIndex, QByteArray::number(entries.portIndex));
  // A line left empty in an existing log.fil takes the installer's own, so that the file
  // can be written with the port, speed and prefix just chosen.
  const profile::CommSettings defaults = InstallerDefaults();
  for (int i = 0; i < profile::kCommFieldCount; ++i)
    if (settings_.Field(static_cast<CommField>(i)).isEmpty())
      settings_.SetField(static_cast<CommField>(i), defaults.Field(static_cast<CommField>(i)));
  const QString file = UserFile(entries.userId, "log.fil");
  // A field can still be empty here if the defaults have no value for it; the file is then
  // reported as failed and not written.
  if (HasEmptyField(settings_))
    return file;
  // The prefix goes into a copy, so settings_ keeps the bare numbers. Saving again with "8" after
  // "9" therefore writes "8,5551234" and not "8,9,5551234".
  profile::CommSettings lines = settings_;
  if (!entries.prefix.isEmpty())
    for (CommField line : {CommField::PrimaryPhone, CommField::SecondaryPhone})
      lines.SetField(line, WithPrefix(entries.prefix.toLatin1(), settings_.Field(line)));
  if (!lines.SaveTo(file))
    return file;
  return std::nullopt;
}

// The marker file beside the program tells a packaged installation from a medium. CopyFiles then
// copies nothing, and CreateMenuEntry points at the program where it already is.
bool InstallSession::FromPackage() const {
  return QFileInfo::exists(Below(medium_, Text(kPackagedMarkerFile)));
}

Removal RemoveMenuEntries() {
  const QString group = Text(kGroupName);
  Removal removal;
  // Collected before the group is removed, because the entries they are read from go with it.
  removal.installations = platform::ProgramGroupDirectories(group);
  removal.ok = platform::RemoveProgramGroup(group);
  return removal;
}

int ReportRemoval(const Removal &removal) {
  QString text;
  // Failure is tested first, so that an empty list after a failed removal is not reported as
  // nothing to remove.
  if (!removal.ok)
    text = QStringLiteral("qrb-install: some Velantra menu entries could not be removed.\n");
  else if (removal.installations.isEmpty())
    text = QStringLiteral("There were no Velantra menu entries to remove.\n");
  else
    text = QStringLiteral("The Velantra menu entries are removed.\n");
  for (const QString &directory : removal.installations)
    text += QStringLiteral("The installation and its data stay in %1\n").arg(directory);
  const QByteArray bytes = text.toLocal8Bit();
  std::FILE *stream = removal.ok ? stdout : stderr;
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  // The result is 0 for success and 1 for failure, matching the choice of stdout or stderr above.
  return removal.ok ? 0 : 1;
}

std::optional<QString> InstallSession::CopyFiles(const CopyRunner &copy) const {
  if (FromPackage())
    return std::nullopt;
  // The runner gets the bare file name as well as both full paths; a failed copy comes back as the
  // path it names.
  auto run = [&](const char *name, const QString &destination) -> std::optional<QString> {
    const CopyResult result = copy(Text(name), Below(medium_, Text(name)), destination);
    return result.ok ? std::nullopt : std::optional<QString>(result.file);
  };
  // The program is first copied under a second name and takes its real name only when complete, so
  // a failed copy leaves the installed program alone. The old file has to go before the rename,
  // since QFile::rename does not overwrite.
  const QString program = Below(installDirectory_, Text(kProgramFile));
  const QString programCopy = Below(installDirectory_, Text(kProgramCopyFile));
  if (auto failed = run(kProgramFile, programCopy))
    return failed;
  if (!RemoveIfPresent(program))
    return program;
  if (!QFile::rename(programCopy, program))
    return programCopy;

  const QString help = Below(installDirectory_, Text(kHelpFile));
  if (!RemoveIfPresent(help))
    return help;
  if (auto failed = run(kHelpFile, help))
    return failed;
  // The tables go into DAT itself, beside the user directories; the first failure ends the loop
  // and leaves the tables copied so far.
  for (const char *table : kTableFiles)
    if (auto failed = run(table, Below(installDirectory_, QStringLiteral("DAT/") + Text(table))))
      return failed;
  return std::nullopt;
}

std::optional<QString> InstallSession::CreateMenuEntry() const {
  const bool packaged = FromPackage();
  // A package installs the icon in the icon theme; a medium elsewhere gets a copy per user.
  QString icon = Text(kIconName);
  if (!packaged) {
    icon = Below(installDirectory_, Text(kIconFile));
    const auto artwork = platform::ReadWholeFile(Text(kIconResource));
    if (!artwork || !platform::WriteFileAtomically(icon, *artwork))
      return icon;
  }
  // In a packaged installation the program was not copied, so the entry starts it from the medium
  // directory.
  const QString program = Below(packaged ? medium_ : installDirectory_, Text(kProgramFile));
  const QString group = Text(kGroupName);
  const QString title = Text(kItemTitle);
  if (!platform::CreateProgramGroup(group))
    return platform::ProgramGroupMenuFile(group);
  const platform::ShellItem item{title,
                                 program,
                                 icon,
                                 installDirectory_,
                                 Text(kProgramWindowClass),
                                 QStringLiteral("parcel;tracking;carrier;delivery;shipping;")};
  // The earlier entry of the same title is handled before the new one is added; the item's file is
  // reported if either step fails.
  if (!platform::ReplaceProgramItem(group, title) || !platform::AddProgramItem(group, item))
    return platform::ProgramItemFile(group, title);
  return std::nullopt;
}

ShipperValues InstallSession::ShipperInformation(const QString &shipperNumber) const {
  ShipperValues values;
  for (std::size_t i = 0; i < kShipperFields.size(); ++i)
    values[i] = profile_.Text(kShipperFields[i]);
  // Slot 0 takes the number passed in, which may be newer than the one in the loaded profile.
  values[0] = shipperNumber;
  return values;
}

// The path comes from the user ID held in the profile, so SaveUserFiles has to have set it, and
// MakeDirectories the install directory, before this is called.
std::optional<QString> InstallSession::SaveShipperInformation(const ShipperValues &values) {
  for (std::size_t i = 0; i < kShipperFields.size(); ++i)
    profile_.SetText(kShipperFields[i], values[i]);
  const QString record = UserFile(profile_.UserId(), "sys.dat");
  if (!profile_.SaveTo(record))
    return record;
  return std::nullopt;
}

} // namespace installer
