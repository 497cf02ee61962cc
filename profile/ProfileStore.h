#pragma once
// The per-user files under DAT and the process-wide current user.
//
//   DAT\<id>\sys.dat   UserProfile, a 248-byte binary record
//   DAT\<id>\log.fil   CommSettings, eight CR LF lines
//   DAT\<id>\TMP\      the user's scratch files
//
// A user ID is letters and digits only, at most 14 characters, kept in upper case. Every
// per-user path is built from CurrentUserId at the moment of use; while the ID is not a
// valid one no path is built and every load or save fails. Whole files are replaced
// atomically, so a failed write leaves the previous file intact.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace profile {

// ---- process-wide state ------------------------------------------------------------

// The current user ID (upper case); empty until a user is chosen.
QString CurrentUserId();
// Makes id (upper-cased) the current user ID; an invalid one makes every per-user path fail.
void SetCurrentUserId(const QString &id);
// Diagnostic switch, off at every start, never stored.
bool DebugMode();
void SetDebugMode(bool on);
// Set when start-up's sign-in was left with its exit button.
bool SignInCancelled();
void SetSignInCancelled(bool cancelled);

// ---- user IDs and paths --------------------------------------------------------------

inline constexpr int kMaxUserIdLength = 14;

// True when id is 1 to 14 letters or digits (any case): a single, safe path component.
bool IsValidUserId(const QString &id);
// The rule of every dialog that names a user: at least 7 characters, the first an N, and
// a valid ID (letters and digits, at most 14).
bool IsAcceptableUserId(const QString &id);
// True when both name the same user (case ignored).
bool SameUserId(const QString &a, const QString &b);

// Removes, in place, every character that is not an ASCII letter or digit.
void KeepAlnum(QString &text);
void KeepAlnum(QByteArray &text);

// System path "DAT\<CurrentUserId>" or "DAT\<CurrentUserId>\<relative>"; empty while the
// current ID is invalid.
QString UserSystemPath(const QString &relative = {});
// The same, resolved to a native path; empty while the current ID is invalid.
QString UserNativePath(const QString &relative = {});
// Native path of a file in the user's scratch directory "DAT\<id>\TMP".
QString UserScratchPath(const QString &fileName = {});

// True when id is valid and its directory "DAT\<id>" exists (any case).
bool UserDirectoryExists(const QString &id);

// IDs of the user directories: entries of DAT matching "n*." that are directories and valid
// IDs, upper-cased, without duplicates, in name order.
QStringList UserDirectories();

// Removes what saves that never finished (the program was killed or the machine stopped)
// left in the user directories, their scratch directories and the network log-on's
// directory. Saves still running in another copy keep theirs. Returns how many were removed.
int RemoveInterruptedSaves();

// ---- sys.dat ---------------------------------------------------------------------------

inline constexpr int kUserProfileSize = 248;

// The fields of the record, each at its offset with its width in bytes.
enum class ProfileField {
  FormatTag,
  UserId,
  UserIdCopy,
  ProductTag,
  ShipperNumber,
  Attention,
  Telephone,
  Company,
  Address,
  City,
  State,
  Zip,
};
struct FieldLayout {
  ProfileField field;
  const char *name;
  int offset;
  int width; // texts hold at most width - 1 characters and a NUL
};
// Layout of every text field, in record order (InUse is the 16-bit word at offset 0).
const std::array<FieldLayout, 12> &ProfileLayout();

// How the last load of a record went.
enum class ProfileRead {
  Ok,         // the file was read and every text field is sound
  Missing,    // there is no file (a new user): the record is all zeros
  Unreadable, // the file is there but could not be read: the record is all zeros
  Damaged,    // not 248 bytes, or a text field is not printable or not NUL-terminated: the
              // record is all zeros
};

// The first text field of a raw record that is not printable Latin-1 text NUL-terminated
// within its width; null when all are sound. Bytes after a field's NUL are padding.
const FieldLayout *FirstDamagedField(const std::array<char, 248> &record);

// A record that could not be read, or is damaged, is reported once per file through a
// message box naming the file. Its fields are never used: the record stays all zeros.
class UserProfile {
public:
  // Zero-fills the record and loads that of CurrentUserId.
  UserProfile();
  struct NoLoad {};
  // Zero-fills the record only.
  explicit UserProfile(NoLoad);

  // Zero-fills, then reads "dat\<id>\sys.dat"; false (record all zeros) unless it was read
  // and is sound.
  bool Load();
  // Replaces "dat\<id>\sys.dat" with the 248 bytes; false when it cannot be written. A record
  // whose file could not be read is never written: what the file holds is not known.
  bool Save() const;
  // Same, for an explicit native file (the installer writes elsewhere than DAT of the cwd).
  bool LoadFrom(const QString &nativePath);
  bool SaveTo(const QString &nativePath) const;

  ProfileRead LoadResult() const { return loadResult_; }
  // True when the record is what its file holds (or there was none): only such a record
  // may be written back without the user having entered its fields.
  bool WasRead() const {
    return loadResult_ == ProfileRead::Ok || loadResult_ == ProfileRead::Missing;
  }

  // 1 while a signed-in copy of the program uses this ID.
  std::uint16_t InUse() const;
  void SetInUse(std::uint16_t value);

  // The text of a field, up to its first NUL (Latin-1).
  QString Text(ProfileField field) const;
  // Stores text cut to width - 1 bytes, NUL-padded to the field's width.
  void SetText(ProfileField field, const QString &text);

  QString UserId() const { return Text(ProfileField::UserId); }
  // Sets UserId and UserIdCopy together, as every writer does.
  void SetUserId(const QString &id);
  QString ShipperNumber() const { return Text(ProfileField::ShipperNumber); }
  void SetShipperNumber(const QString &number) { SetText(ProfileField::ShipperNumber, number); }

  // The raw record.
  const std::array<char, kUserProfileSize> &Bytes() const { return bytes_; }
  std::array<char, kUserProfileSize> &Bytes() { return bytes_; }
  void Clear() { bytes_.fill(0); }

private:
  std::array<char, kUserProfileSize> bytes_{};
  ProfileRead loadResult_ = ProfileRead::Missing;
};

// ---- log.fil ---------------------------------------------------------------------------

enum class CommField {
  PrimaryPhone,
  SecondaryPhone,
  AccessMethod,
  HostName,
  PortIndex,
  ModemInit,
  Speed,
  TransferMethod,
};
inline constexpr int kCommFieldCount = 8;

// Width of a field's buffer: it holds at most width - 1 characters.
int CommFieldWidth(CommField field);
// The default value of a field (line 1 and 2 from the build settings).
QByteArray CommFieldDefault(CommField field);
// The installer's default secondary number, which differs from the program's.
QByteArray InstallerSecondaryNumber();

class CommSettings {
public:
  // Empties all fields and loads the file of CurrentUserId.
  CommSettings();
  struct NoLoad {};
  explicit CommSettings(NoLoad) {}

  // Reads "dat\<id>\log.fil": one line per field, line end stripped, cut to the field's width;
  // false (fields empty) when it cannot be opened. A short file leaves later fields empty.
  bool Load();
  // Writes the eight fields with CR LF; writes nothing and returns false when one is empty.
  bool Save() const;
  bool LoadFrom(const QString &nativePath);
  bool SaveTo(const QString &nativePath) const;

  QByteArray Field(CommField field) const { return fields_[Index(field)]; }
  // Stores value cut to the field's width - 1.
  void SetField(CommField field, const QByteArray &value);
  QString Text(CommField field) const { return QString::fromLatin1(Field(field)); }
  void SetText(CommField field, const QString &value) { SetField(field, value.toLatin1()); }
  // Fills every empty field with its default.
  void FillEmptyWithDefaults();

  QByteArray PrimaryPhone() const { return Field(CommField::PrimaryPhone); }
  QByteArray SecondaryPhone() const { return Field(CommField::SecondaryPhone); }
  QByteArray AccessMethod() const { return Field(CommField::AccessMethod); }
  QByteArray HostName() const { return Field(CommField::HostName); }
  QByteArray PortIndex() const { return Field(CommField::PortIndex); }
  QByteArray ModemInit() const { return Field(CommField::ModemInit); }
  QByteArray Speed() const { return Field(CommField::Speed); }
  QByteArray TransferMethod() const { return Field(CommField::TransferMethod); }

private:
  static int Index(CommField field) { return static_cast<int>(field); }
  std::array<QByteArray, kCommFieldCount> fields_;
};

// Rewrites "DAT\<id>\LOG.FIL" merged with the defaults: up to 20 lines of at most 39
// characters are read over the defaults of lines 1 to 8; method "S" or "P" replaces line 3;
// lines are written up to the first empty one. False when the file cannot be written.
bool MergeCommSettingsFile(const QString &method = {});

} // namespace profile
