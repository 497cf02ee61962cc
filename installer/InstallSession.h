#pragma once
// The work of the installer's main dialog without its widgets: the user's profile record
// and communications lines held in memory, the reading of an existing installation, the
// checks that OK makes one at a time, and the steps that then write the installation.
// Every write, copy, delete and rename is checked; a step that fails names its file.
#include "installer/FileCopy.h"
#include "profile/ProfileStore.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace installer {

// Control numbers of the main dialog, named where a check puts the focus.
inline constexpr int kCtlUserId = 101;
inline constexpr int kCtlShipper = 102;
inline constexpr int kCtlDirectory = 103;
inline constexpr int kCtlSpeed = 105;
inline constexpr int kCtlPort = 106;
inline constexpr int kCtlPrefix = 107;
inline constexpr int kCtlDrive = 108;

inline constexpr int kUserIdLength = 7; // the box's limit; an installation is looked up at it
inline constexpr int kShipperLimit = 10;
inline constexpr int kMinShipperLength = 6;
inline constexpr quint64 kRequiredFreeBytes = 1000000;
inline constexpr int kPortCount = 4;
inline constexpr std::array<const char *, 4> kSpeeds{"1200", "2400", "9600", "14400"};
inline constexpr int kDefaultSpeedIndex = 1;
inline constexpr const char *kDefaultDrive = "C";
inline constexpr const char *kDefaultDirectory = "\\QRBWIN";

// Files of the installation medium and where they go in the installation directory.
inline constexpr const char *kProgramFile = "qrb";
inline constexpr const char *kProgramCopyFile = "qrb.bin"; // renamed once the copy is whole
inline constexpr const char *kHelpFile = "qrb.hlp";
inline constexpr std::array<const char *, 2> kTableFiles{"SERVCODE.TBL", "TIPSDR.TBL"};
inline constexpr const char *kIconFile = "velantra.svg";
// The icon's name in the icon theme, where the package installs it.
inline constexpr const char *kIconName = "velantra";
// Beside the installer in a package's medium: the programs stay where the package keeps
// them, so that an upgrade reaches every user; an installation gets only the user's files.
inline constexpr const char *kPackagedMarkerFile = "installed-by-package";
// The class of the program's windows, as its menu entry names it.
inline constexpr const char *kProgramWindowClass = "Velantra";
inline constexpr const char *kIconResource = ":/installer/velantra-menu.svg";

// What the boxes hold when OK is pressed.
struct Entries {
  QString userId;
  QString shipperNumber;
  QString drive;
  QString directory;
  QString prefix;
  int portIndex = 0;
  int speedIndex = kDefaultSpeedIndex;
};

// A check that failed: its box, and the box that then takes the focus (0: unchanged).
struct Refusal {
  QString text;
  QString caption;
  int focus = 0;
};

// What the boxes take from an existing installation of a user ID.
struct ExistingInstallation {
  bool found = false; // its sys.dat was read
  QString shipperNumber;
  std::optional<int> portIndex;  // from line 5, when it names one of the ports
  std::optional<int> speedIndex; // from line 7, when it is one of the speeds
  QString prefix;                // line 2 before its first comma; empty without one
};

// The shipper dialog's eight values, in this order of profile fields.
inline constexpr std::array<profile::ProfileField, 8> kShipperFields{
    profile::ProfileField::ShipperNumber, profile::ProfileField::Attention,
    profile::ProfileField::Telephone,     profile::ProfileField::Company,
    profile::ProfileField::Address,       profile::ProfileField::City,
    profile::ProfileField::State,         profile::ProfileField::Zip,
};
using ShipperValues = std::array<QString, 8>;

// A dialing prefix put before a number: prefix, a comma unless the prefix has one, number.
QByteArray WithPrefix(const QByteArray &prefix, const QByteArray &number);

// Taking a user's menu entries away: the installations they started in (kept as they are).
struct Removal {
  bool ok = false;
  QStringList installations;
};
Removal RemoveMenuEntries();
// Says on standard output what was removed and where the data stays (standard error when
// an entry could not be removed); the exit status.
int ReportRemoval(const Removal &removal);

class InstallSession {
public:
  // mediumDirectory holds the files to copy.
  explicit InstallSession(QString mediumDirectory);

  // Zero-fills the record and reads that user's installation at drive and directory, if
  // there is one (only for an ID that the user-ID rule accepts).
  ExistingInstallation ReadExisting(const QString &drive, const QString &directory,
                                    const QString &userId);

  // The checks of OK up to the free space, in order; nothing when all pass.
  std::optional<Refusal> Check(const Entries &entries) const;

  // Creates <directory>\DAT\<id>\TMP one component at a time; false when one could not be
  // made. Afterwards InstallDirectory() names the installation directory.
  bool MakeDirectories(const Entries &entries);
  QString InstallDirectory() const { return installDirectory_; }

  // True when the medium is the installed package's (see kPackagedMarkerFile).
  bool FromPackage() const;

  // The remaining steps; each gives the native path of the file that failed, or nothing.
  // Writes sys.dat and log.fil (log.fil is left out while one of its lines is empty).
  std::optional<QString> SaveUserFiles(const Entries &entries);
  // Copies the program (through its copy, then renamed), the help file and the tables;
  // copy runs one copy (the dialog shows its progress). Nothing is copied from a package.
  using CopyRunner = std::function<CopyResult(const QString &sourceName, const QString &source,
                                              const QString &destination)>;
  std::optional<QString> CopyFiles(const CopyRunner &copy) const;
  // The menu group with its item, which starts the program in the installation directory.
  std::optional<QString> CreateMenuEntry() const;
  // Stores the shipper dialog's values and saves sys.dat again.
  std::optional<QString> SaveShipperInformation(const ShipperValues &values);

  // The shipper dialog's values as the record holds them (the shipper number given).
  ShipperValues ShipperInformation(const QString &shipperNumber) const;

  const profile::UserProfile &Profile() const { return profile_; }
  const profile::CommSettings &Settings() const { return settings_; }

private:
  QString UserFile(const QString &userId, const char *name) const;

  QString medium_;
  QString installDirectory_;
  profile::UserProfile profile_{profile::UserProfile::NoLoad{}};
  profile::CommSettings settings_{profile::CommSettings::NoLoad{}};
};

} // namespace installer
