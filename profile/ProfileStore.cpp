/*
 * Keeps the current user in memory and reads and writes that user's two files, a fixed-layout
 * binary record and a list of text lines. SetCurrentUserId comes first: UserSystemPath builds
 * paths from that ID at each call, so Load and Save follow a change of user even on an existing
 * object. UserProfile checks a whole record against the ProfileLayout table before keeping it and
 * remembers how the load went, which decides whether SaveTo may write. CommSettings maps lines to
 * fields by position, while MergeCommSettingsFile works on raw lines and the defaults without a
 * CommSettings object.
 */
#include "profile/ProfileStore.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "profile/NetworkCredentials.h"
#include "qrb/BuildSettings.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace profile {

namespace {

QString currentUserId;
bool debugMode = false;
bool signInCancelled = false;

constexpr int kMergeSlots = 20;
constexpr int kMergeSlotWidth = 40;
// The readers take at most this many characters of a line.
constexpr int kMaxLineRead = 98;

// Indexed by CommField, each width counting the closing NUL: AccessMethod's 2 leaves one
// character, PortIndex's 5 leaves four.
constexpr std::array<int, kCommFieldCount> kCommWidths{25, 25, 2, 20, 5, 25, 10, 10};

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Indexes the table by enum value, so ProfileLayout must list its rows in the order of
// ProfileField.
const FieldLayout &LayoutOf(ProfileField field) {
  return ProfileLayout()[static_cast<std::size_t>(field)];
}

// Printable ASCII and the printable upper half of Latin-1, which the boxes may store.
bool IsPrintableLatin1(char c) {
  // char may be signed: without the cast 0xE9 would compare as -23 and be refused.
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
}

// A field's name as words for the user: "ShipperNumber" becomes "shipper number".
QString FieldWords(const char *name) {
  QString words;
  for (const char *c = name; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z' && c != name)
      words += QLatin1Char(' ');
    words += QChar::fromLatin1(*c).toLower();
  }
  return words;
}

// Shows each kind of problem with a file once in the program's life, however often the
// file is read.
void ReportOnce(const QString &nativePath, ProfileRead problem, const QString &text) {
  // Lines in threads of their own read the profile too.
  static QMutex guard;
  static QSet<QString> reported;
  // The status number goes in front of the path, so one file can be reported once as unreadable
  // and once as damaged.
  const QString key = QString::number(static_cast<int>(problem)) + nativePath;
  {
    // The lock covers only the set. It is released before the box opens, so other threads need not
    // wait for the user; the key is already stored, so a second read meanwhile stays silent.
    const QMutexLocker locked(&guard);
    if (reported.contains(key))
      return;
    reported.insert(key);
  }
  platform::ShowMessage(text, QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                        platform::Icon::Warning);
}

} // namespace

QString CurrentUserId() {
  return currentUserId;
}
void SetCurrentUserId(const QString &id) {
  currentUserId = id.toUpper();
}
bool DebugMode() {
  return debugMode;
}
void SetDebugMode(bool on) {
  debugMode = on;
}
bool SignInCancelled() {
  return signInCancelled;
}
void SetSignInCancelled(bool cancelled) {
  signInCancelled = cancelled;
}

bool IsAcceptableUserId(const QString &id) {
  return id.size() >= 7 && id.startsWith(QLatin1Char('N'), Qt::CaseInsensitive) &&
         IsValidUserId(id);
}

bool IsValidUserId(const QString &id) {
  if (id.isEmpty() || id.size() > kMaxUserIdLength)
    return false;
  // The range test comes before the narrowing cast: U+0141 cut to one byte would be 0x41, the
  // letter A, and pass.
  return std::all_of(id.begin(), id.end(), [](QChar c) {
    return c.unicode() < 128 && IsAsciiAlnum(static_cast<char>(c.unicode()));
  });
}

bool SameUserId(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

void KeepAlnum(QString &text) {
  text.removeIf(
      [](QChar c) { return !(c.unicode() < 128 && IsAsciiAlnum(static_cast<char>(c.unicode()))); });
}

void KeepAlnum(QByteArray &text) {
  text.removeIf([](char c) { return !IsAsciiAlnum(c); });
}

QString UserSystemPath(const QString &relative) {
  // A valid ID holds no separator or dot, so the path stays directly under DAT. UserNativePath and
  // MergeCommSettingsFile test for the empty result.
  if (!IsValidUserId(currentUserId))
    return QString();
  QString path = QStringLiteral("DAT\\") + currentUserId;
  if (!relative.isEmpty())
    path += QLatin1Char('\\') + relative;
  return path;
}

QString UserNativePath(const QString &relative) {
  const QString path = UserSystemPath(relative);
  return path.isEmpty() ? QString() : platform::ResolvePath(path);
}

QString UserScratchPath(const QString &fileName) {
  return UserNativePath(fileName.isEmpty() ? QStringLiteral("TMP")
                                           : QStringLiteral("TMP\\") + fileName);
}

bool UserDirectoryExists(const QString &id) {
  return IsValidUserId(id) && platform::DirectoryExists(QStringLiteral("DAT\\") + id);
}

int RemoveInterruptedSaves() {
  int removed =
      platform::RemoveStaleSaveTemporaries(QFileInfo(NetworkCredentialsPath()).absolutePath());
  for (const QString &id : UserDirectories()) {
    const QString userDir = QStringLiteral("DAT\\") + id;
    for (const QString &dir : {userDir, userDir + QStringLiteral("\\TMP")})
      removed += platform::RemoveStaleSaveTemporaries(platform::ResolvePath(dir));
  }
  return removed;
}

QStringList UserDirectories() {
  QStringList ids;
  for (const platform::DirEntry &entry :
       platform::FindFiles(QStringLiteral("DAT\\n*."), platform::kDirectory)) {
    const QString id = entry.name.toUpper();
    // Where file names are case-sensitive, n1234567 and N1234567 can both exist; upper-cased they
    // are one ID and are listed once.
    if (entry.IsDirectory() && IsValidUserId(id) && !ids.contains(id))
      ids.append(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ---- sys.dat ---------------------------------------------------------------------------

const std::array<FieldLayout, 12> &ProfileLayout() {
  // Each offset is the previous offset plus its width, with no gaps: 2 + 15 = 17, and the last
  // field, 237 + 11, ends at 248. A changed width would move the later fields and no longer fit
  // existing files.
  static const std::array<FieldLayout, 12> layout{{
      {ProfileField::FormatTag, "FormatTag", 2, 15},
      {ProfileField::UserId, "UserId", 17, 15},
      {ProfileField::UserIdCopy, "UserIdCopy", 32, 21},
      {ProfileField::ProductTag, "ProductTag", 53, 20},
      {ProfileField::ShipperNumber, "ShipperNumber", 73, 11},
      {ProfileField::Attention, "Attention", 84, 30},
      {ProfileField::Telephone, "Telephone", 114, 30},
      {ProfileField::Company, "Company", 144, 30},
      {ProfileField::Address, "Address", 174, 30},
      {ProfileField::City, "City", 204, 30},
      {ProfileField::State, "State", 234, 3},
      {ProfileField::Zip, "Zip", 237, 11},
  }};
  return layout;
}

UserProfile::UserProfile() {
  Load();
}

UserProfile::UserProfile(NoLoad) {}

bool UserProfile::Load() {
  return LoadFrom(UserNativePath(QStringLiteral("sys.dat")));
}

bool UserProfile::Save() const {
  return SaveTo(UserNativePath(QStringLiteral("sys.dat")));
}

const FieldLayout *FirstDamagedField(const std::array<char, kUserProfileSize> &record) {
  for (const FieldLayout &layout : ProfileLayout()) {
    const char *start = record.data() + layout.offset;
    // A field without a NUL in its width leaves end at the limit and counts as damaged: State, 3
    // bytes wide, may hold NY and a NUL but not NYC. An empty field is sound, as all_of accepts an
    // empty range.
    const char *end = std::find(start, start + layout.width, '\0');
    if (end == start + layout.width || !std::all_of(start, end, IsPrintableLatin1))
      return &layout;
  }
  return nullptr;
}

bool UserProfile::LoadFrom(const QString &nativePath) {
  Clear();
  // One byte more than a record tells a long file from a whole record.
  const platform::FileRead read = platform::ReadFileChecked(nativePath, kUserProfileSize + 1);
  switch (read.status) {
  case platform::FileRead::Status::Missing:
    loadResult_ = ProfileRead::Missing;
    return false;
  case platform::FileRead::Status::Failed:
    loadResult_ = ProfileRead::Unreadable;
    ReportOnce(nativePath, ProfileRead::Unreadable,
               QStringLiteral("The user profile %1 could not be read (%2).\nIt is not "
                              "used, and it is not changed until it can be read.")
                   .arg(nativePath, read.error));
    return false;
  case platform::FileRead::Status::Ok:
    break;
  }
  if (read.data.size() != kUserProfileSize) {
    // A longer file was read only so far: its size comes from the directory.
    const qint64 size =
        read.data.size() > kUserProfileSize ? QFileInfo(nativePath).size() : read.data.size();
    loadResult_ = ProfileRead::Damaged;
    ReportOnce(nativePath, ProfileRead::Damaged,
               QStringLiteral("The user profile %1 is damaged: it holds %2 bytes, not %3.\nNone "
                              "of its fields are used. Enter them again under Settings, System "
                              "Settings..., Shipper Info.")
                   .arg(nativePath)
                   .arg(size)
                   .arg(kUserProfileSize));
    return false;
  }
  // Copied before the check since FirstDamagedField takes a record array; a failed check clears it
  // again. The layout row returned lies in a static table, so its name is still usable after
  // Clear.
  std::memcpy(bytes_.data(), read.data.constData(), kUserProfileSize);
  if (const FieldLayout *damaged = FirstDamagedField(bytes_)) {
    Clear();
    loadResult_ = ProfileRead::Damaged;
    ReportOnce(nativePath, ProfileRead::Damaged,
               QStringLiteral("The user profile %1 is damaged: its %2 is not text.\nNone of "
                              "its fields are used. Enter them again under Settings, System "
                              "Settings..., Shipper Info.")
                   .arg(nativePath, FieldWords(damaged->name)));
    return false;
  }
  loadResult_ = ProfileRead::Ok;
  return true;
}

bool UserProfile::SaveTo(const QString &nativePath) const {
  // Only an unreadable file blocks saving. Damaged and missing ones may be written, which lets
  // newly entered fields replace a damaged record. The block lasts until a later load on this
  // object ends otherwise.
  if (loadResult_ == ProfileRead::Unreadable)
    return false;
  return platform::WriteFileAtomically(nativePath, QByteArray(bytes_.data(), kUserProfileSize));
}

// Low byte first on any machine: bytes 34 12 in the file read as 0x1234. The casts stop a byte of
// 0x80 or more from being sign-extended over the other.
std::uint16_t UserProfile::InUse() const {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[0]) |
                                    (static_cast<unsigned char>(bytes_[1]) << 8));
}

void UserProfile::SetInUse(std::uint16_t value) {
  bytes_[0] = static_cast<char>(value & 0xFF);
  bytes_[1] = static_cast<char>(value >> 8);
}

QString UserProfile::Text(ProfileField field) const {
  const FieldLayout &layout = LayoutOf(field);
  const char *start = bytes_.data() + layout.offset;
  const auto length = static_cast<qsizetype>(std::find(start, start + layout.width, '\0') - start);
  return QString::fromLatin1(start, length);
}

void UserProfile::SetText(ProfileField field, const QString &text) {
  const FieldLayout &layout = LayoutOf(field);
  // Converted before cutting, so the limit counts bytes: Texas in the 3-byte State becomes Te. One
  // byte is left for the NUL that FirstDamagedField demands.
  const QByteArray bytes = text.toLatin1().left(layout.width - 1);
  char *start = bytes_.data() + layout.offset;
  // Zeroing the whole field first removes the tail of a longer old value and supplies the NUL.
  std::memset(start, 0, static_cast<std::size_t>(layout.width));
  std::memcpy(start, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void UserProfile::SetUserId(const QString &id) {
  SetText(ProfileField::UserId, id);
  SetText(ProfileField::UserIdCopy, id);
}

// ---- log.fil ---------------------------------------------------------------------------

int CommFieldWidth(CommField field) {
  return kCommWidths[static_cast<std::size_t>(field)];
}

QByteArray CommFieldDefault(CommField field) {
  switch (field) {
  case CommField::PrimaryPhone:
    return QByteArrayLiteral(QRB_DEFAULT_PRIMARY_NUMBER);
  case CommField::SecondaryPhone:
    return QByteArrayLiteral(QRB_DEFAULT_SECONDARY_NUMBER);
  case CommField::AccessMethod:
    return QByteArrayLiteral("S");
  case CommField::HostName:
    return QByteArrayLiteral("ZORERI");
  case CommField::PortIndex:
    return QByteArrayLiteral("0");
  case CommField::ModemInit:
    return QByteArrayLiteral("ATE0V1L0Y1&D2&C1");
  case CommField::Speed:
    return QByteArrayLiteral("2400");
  case CommField::TransferMethod:
    return QByteArrayLiteral("1");
  }
  return QByteArray();
}

QByteArray InstallerSecondaryNumber() {
  return QByteArrayLiteral(QRB_INSTALLER_SECONDARY_NUMBER);
}

CommSettings::CommSettings() {
  Load();
}

bool CommSettings::Load() {
  return LoadFrom(UserNativePath(QStringLiteral("log.fil")));
}

bool CommSettings::Save() const {
  return SaveTo(UserNativePath(QStringLiteral("log.fil")));
}

bool CommSettings::LoadFrom(const QString &nativePath) {
  for (QByteArray &field : fields_)
    field.clear();
  const auto lines = platform::ReadTextLines(nativePath, kCommFieldCount);
  if (!lines)
    return false;
  for (int i = 0; i < lines->size(); ++i)
    SetField(static_cast<CommField>(i), lines->at(i).left(kMaxLineRead));
  return true;
}

bool CommSettings::SaveTo(const QString &nativePath) const {
  // Lines are matched by position and MergeCommSettingsFile stops at the first empty one, so an
  // empty field could cost those after it in a later merge.
  if (std::any_of(fields_.begin(), fields_.end(), [](const QByteArray &f) { return f.isEmpty(); }))
    return false;
  return platform::WriteFileAtomically(
      nativePath, platform::JoinCrLf(QList<QByteArray>(fields_.begin(), fields_.end())));
}

void CommSettings::SetField(CommField field, const QByteArray &value) {
  QByteArray text = value.left(CommFieldWidth(field) - 1);
  // A NUL ends a C string: what follows it was never part of the field.
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0)
    text.truncate(nul);
  fields_[Index(field)] = text;
}

void CommSettings::FillEmptyWithDefaults() {
  for (int i = 0; i < kCommFieldCount; ++i)
    if (fields_[i].isEmpty())
      SetField(static_cast<CommField>(i), CommFieldDefault(static_cast<CommField>(i)));
}

bool MergeCommSettingsFile(const QString &method) {
  const QString path = UserNativePath(QStringLiteral("LOG.FIL"));
  if (path.isEmpty())
    return false;
  QList<QByteArray> lineSlots;
  for (int i = 0; i < kCommFieldCount; ++i)
    lineSlots.append(CommFieldDefault(static_cast<CommField>(i)).left(kMergeSlotWidth - 1));
  while (lineSlots.size() < kMergeSlots)
    lineSlots.append(QByteArray());
  if (const auto lines = platform::ReadTextLines(path, kMergeSlots)) {
    for (int i = 0; i < lines->size(); ++i) {
      QByteArray line = lines->at(i).left(kMergeSlotWidth - 1);
      const qsizetype nul = line.indexOf('\0');
      if (nul >= 0)
        line.truncate(nul);
      lineSlots[i] = line;
    }
  }
  if (method == QLatin1String("S") || method == QLatin1String("P"))
    lineSlots[2] = method.toLatin1();
  const auto firstEmpty = std::find_if(lineSlots.begin(), lineSlots.end(),
                                       [](const QByteArray &s) { return s.isEmpty(); });
  return platform::WriteFileAtomically(
      path, platform::JoinCrLf(QList<QByteArray>(lineSlots.begin(), firstEmpty)));
}

} // namespace profile
