#include "tests/profile/ProfileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrint.h"
#include "tests/support/UnreadableFile.h"

#include "platform/MessageBox.h"

#include <QDir>
#include <cstring>

namespace {

using profile::ProfileField;
using profile::UserProfile;

// Reads a field the way another program would: straight from the bytes at the offsets the
// record format fixes, independent of the store's own layout table.
struct IndependentReader {
  explicit IndependentReader(const QByteArray &bytes) : bytes(bytes) {}
  int InUse() const {
    return static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
  }
  QByteArray Text(int offset, int width) const {
    const QByteArray field = bytes.mid(offset, width);
    return field.left(field.indexOf('\0') < 0 ? width : field.indexOf('\0'));
  }
  // True when every byte after the text up to the end of the field is NUL.
  bool Padded(int offset, int width) const {
    const QByteArray field = bytes.mid(offset, width);
    const qsizetype end = field.indexOf('\0');
    return end >= 0 && field.mid(end).count('\0') == field.size() - end;
  }
  QByteArray bytes;
};

struct FieldCase {
  ProfileField field;
  int offset;
  int width;
  const char *value; // the longest text the field holds: width - 1 characters
};
const FieldCase kFields[] = {
    {ProfileField::FormatTag, 2, 15, "QRB1xxxxxxxxxxx"},
    {ProfileField::UserId, 17, 15, "NABCDEFGHIJKLMN"},
    {ProfileField::UserIdCopy, 32, 21, "NABCDEFGHIJKLMNOPQRST"},
    {ProfileField::ProductTag, 53, 20, "QRBVELAxxxxxxxxxxxxx"},
    {ProfileField::ShipperNumber, 73, 11, "A1B2C3D4E5F"},
    {ProfileField::Attention, 84, 30, "JANE Q SHIPPER 1234567890123456"},
    {ProfileField::Telephone, 114, 30, "555-0100 EXT 1234567890123456789"},
    {ProfileField::Company, 144, 30, "ACME WIDGETS AND SPROCKETS INC"},
    {ProfileField::Address, 174, 30, "100 MAIN STREET SUITE 4000 BLDG"},
    {ProfileField::City, 204, 30, "SPRINGFIELD CENTRE TOWNSHIPXYZ"},
    {ProfileField::State, 234, 3, "GAX"},
    {ProfileField::Zip, 237, 11, "303281234XY"},
};

TEST(UserProfileLayout, TableCoversTheRecordWithoutGaps) {
  int next = 2; // after the 16-bit InUse
  for (const auto &layout : profile::ProfileLayout()) {
    EXPECT_EQ(layout.offset, next) << layout.name;
    next = layout.offset + layout.width;
  }
  EXPECT_EQ(next, profile::kUserProfileSize);
}

using UserProfileTest = ProfileFixture;

TEST_F(UserProfileTest, EveryFieldSitsAtItsOffsetNulTerminatedAndPadded) {
  UserProfile record(UserProfile::NoLoad{});
  record.SetInUse(0x0201); // both bytes, to see the byte order
  for (const FieldCase &c : kFields)
    record.SetText(c.field, c.value);
  ASSERT_TRUE(record.Save());

  const QByteArray bytes = tree.ReadFile("DAT/NTEST01/sys.dat");
  ASSERT_EQ(bytes.size(), 248);
  const IndependentReader reader(bytes);
  EXPECT_EQ(reader.InUse(), 0x0201);
  EXPECT_EQ(bytes[0], '\x01');
  for (const FieldCase &c : kFields) {
    const QByteArray expected = QByteArray(c.value).left(c.width - 1);
    EXPECT_EQ(reader.Text(c.offset, c.width), expected) << c.offset;
    EXPECT_TRUE(reader.Padded(c.offset, c.width)) << c.offset;
  }

  UserProfile loaded(UserProfile::NoLoad{});
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.Bytes(), record.Bytes());
  for (const FieldCase &c : kFields)
    EXPECT_EQ(loaded.Text(c.field), QString(c.value).left(c.width - 1));
}

TEST_F(UserProfileTest, ShortTextsArePaddedWithNuls) {
  UserProfile record(UserProfile::NoLoad{});
  record.SetText(ProfileField::Company, "LONG COMPANY NAME GOES HERE");
  record.SetText(ProfileField::Company, "ACME");
  ASSERT_TRUE(record.Save());
  const QByteArray bytes = tree.ReadFile("DAT/NTEST01/sys.dat");
  EXPECT_EQ(bytes.mid(144, 30), QByteArray("ACME") + QByteArray(26, '\0'));
}

TEST_F(UserProfileTest, ANewRecordIsAllZerosAndSetUserIdWritesBothCopies) {
  UserProfile record;
  EXPECT_EQ(QByteArray(record.Bytes().data(), 248), QByteArray(248, '\0'));
  record.SetUserId("NTEST01");
  record.SetShipperNumber("123456");
  record.SetInUse(1);
  ASSERT_TRUE(record.Save());
  const IndependentReader reader(tree.ReadFile("DAT/NTEST01/sys.dat"));
  EXPECT_EQ(reader.InUse(), 1);
  EXPECT_EQ(reader.Text(17, 15), "NTEST01");
  EXPECT_EQ(reader.Text(32, 21), "NTEST01");
  EXPECT_EQ(reader.Text(73, 11), "123456");
  EXPECT_EQ(reader.Text(2, 15), ""); // the program never sets the format tag
}

TEST_F(UserProfileTest, LoadReadsWhatAnotherWriterStored) {
  QByteArray bytes(248, '\0');
  bytes[0] = 1;
  std::memcpy(bytes.data() + 2, "QRB1", 4);
  std::memcpy(bytes.data() + 17, "NTEST01", 7);
  std::memcpy(bytes.data() + 73, "998877", 6);
  std::memcpy(bytes.data() + 234, "GA", 2);
  ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/SYS.DAT", bytes)); // any case on disk
  UserProfile record;
  EXPECT_EQ(record.InUse(), 1);
  EXPECT_EQ(record.Text(ProfileField::FormatTag), "QRB1");
  EXPECT_EQ(record.UserId(), "NTEST01");
  EXPECT_EQ(record.ShipperNumber(), "998877");
  EXPECT_EQ(record.Text(ProfileField::State), "GA");
}

TEST_F(UserProfileTest, MissingShortOrLongFiles) {
  UserProfile record(UserProfile::NoLoad{});
  record.SetShipperNumber("111111");
  EXPECT_FALSE(record.Load()); // no sys.dat
  EXPECT_EQ(QByteArray(record.Bytes().data(), 248), QByteArray(248, '\0'));
  EXPECT_EQ(record.LoadResult(), profile::ProfileRead::Missing);

  // A short or a long file is no record: nothing of it is used (sizes in the test below).
  platform::ScriptedMessageBoxes boxes;
  ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/sys.dat", QByteArray("\x01\x00QRB1", 6)));
  EXPECT_FALSE(record.Load());
  EXPECT_EQ(record.InUse(), 0);
  EXPECT_EQ(record.Text(ProfileField::FormatTag), "");
  EXPECT_EQ(record.LoadResult(), profile::ProfileRead::Damaged);

  QByteArray longer(248, '\0');
  longer.replace(237, 5, "30328");
  longer += QByteArray(52, 'z');
  ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/sys.dat", longer));
  EXPECT_FALSE(record.Load());
  EXPECT_EQ(record.Text(ProfileField::Zip), "");
  EXPECT_EQ(record.LoadResult(), profile::ProfileRead::Damaged);
}

// A record whose text is not text is said once, with the file's path, and none of its
// fields are used (the shipper number would go into every request). Bytes after a field's
// NUL are padding, and the upper half of Latin-1 is text the boxes may have stored.
TEST_F(UserProfileTest, DamagedRecordsAreReportedOnceAndNotUsed) {
  struct Case {
    int offset;
    QByteArray bytes;
    const char *field; // null when the record is sound
  } cases[] = {
      {73,
       QByteArray("12\x01\x02\xfe"
                  "56",
                  7),
       "shipper number"},
      {234, "GAX", "state"}, // fills its width: no NUL
      {84, "DANA\nSMITH", "attention"},
      {204, "NEW\x7fYORK", "city"},
      {17, "NABC\t123", "user id"},
      {144, "M\xdcLLER & S\xd6HNE", nullptr},
      {174, QByteArray("410 WATER\0\x01\x02junk", 16), nullptr},
  };
  int user = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.toStdString());
    const QString id = QStringLiteral("NDAMAGE%1").arg(++user);
    QByteArray bytes(248, '\0');
    bytes.replace(73, 6, "654321");
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    ASSERT_TRUE(tree.WriteFile("DAT/" + id + "/sys.dat", bytes));
    profile::SetCurrentUserId(id);
    platform::ScriptedMessageBoxes boxes;
    UserProfile first;
    UserProfile second;
    if (c.field == nullptr) {
      EXPECT_EQ(first.LoadResult(), profile::ProfileRead::Ok);
      EXPECT_EQ(first.ShipperNumber(), "654321");
      EXPECT_TRUE(boxes.Shown().isEmpty());
      continue;
    }
    EXPECT_EQ(first.LoadResult(), profile::ProfileRead::Damaged);
    EXPECT_FALSE(first.WasRead());
    EXPECT_EQ(first.ShipperNumber(), "");
    EXPECT_EQ(QByteArray(second.Bytes().data(), 248), QByteArray(248, '\0'));
    ASSERT_EQ(boxes.Shown().size(), 1); // once, however often it is read
    EXPECT_TRUE(boxes.Shown()[0].text.contains(tree.Path("DAT/" + id + "/sys.dat")));
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QLatin1String(c.field)));
    EXPECT_EQ(tree.ReadFile("DAT/" + id + "/sys.dat"), bytes); // left as it was
  }
}

// A record of the wrong size is damaged too: it is said once with its path and size, none
// of it is used (no blank shipper number goes to the host) and the file stays as it was.
TEST_F(UserProfileTest, ARecordOfTheWrongSizeIsReportedAsDamaged) {
  QByteArray sound(248, '\0');
  sound.replace(73, 6, "654321");
  int user = 0;
  for (const qsizetype size : {qsizetype(0), qsizetype(10), qsizetype(100), qsizetype(247),
                               qsizetype(249), qsizetype(4096)}) {
    SCOPED_TRACE(size);
    const QString id = QStringLiteral("NSIZE%1").arg(++user);
    const QByteArray bytes = sound.leftJustified(size, '\0', true);
    ASSERT_TRUE(tree.WriteFile("DAT/" + id + "/sys.dat", bytes));
    profile::SetCurrentUserId(id);
    platform::ScriptedMessageBoxes boxes;
    UserProfile first;
    UserProfile second;
    EXPECT_EQ(first.LoadResult(), profile::ProfileRead::Damaged);
    EXPECT_FALSE(first.WasRead());
    EXPECT_EQ(first.ShipperNumber(), "");
    EXPECT_EQ(QByteArray(second.Bytes().data(), 248), QByteArray(248, '\0'));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(tree.Path("DAT/" + id + "/sys.dat")));
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("%1 bytes").arg(size)))
        << boxes.Shown()[0].text.toStdString();
    EXPECT_EQ(tree.ReadFile("DAT/" + id + "/sys.dat"), bytes);
  }
}

// A record that cannot be read is said once and never written over: what it holds is
// not known, and writing the empty record back would wipe it.
TEST_F(UserProfileTest, AnUnreadableRecordIsReportedOnceAndNeverWritten) {
  QByteArray stored(248, '\0');
  stored.replace(73, 6, "998877");
  stored.replace(174, 16, "410 WATER STREET");
  ASSERT_TRUE(tree.WriteFile("DAT/NTEST01/sys.dat", stored));
  platform::ScriptedMessageBoxes boxes;
  {
    testsupport::UnreadableFile unreadable(tree.Path("DAT/NTEST01/sys.dat"));
    ASSERT_TRUE(unreadable.IsActive());
    UserProfile record;
    EXPECT_EQ(record.LoadResult(), profile::ProfileRead::Unreadable);
    EXPECT_FALSE(record.WasRead());
    record.SetInUse(0);
    record.SetShipperNumber("111111");
    EXPECT_FALSE(record.Save());
    UserProfile again;
    EXPECT_FALSE(again.Save());
  }
  EXPECT_EQ(tree.ReadFile("DAT/NTEST01/sys.dat"), stored);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_TRUE(boxes.Shown()[0].text.contains(tree.Path("DAT/NTEST01/sys.dat")));
  EXPECT_TRUE(boxes.Shown()[0].text.contains("could not be read"));
  UserProfile readable; // once it reads again, it is the whole record
  EXPECT_EQ(readable.LoadResult(), profile::ProfileRead::Ok);
  EXPECT_EQ(readable.ShipperNumber(), "998877");
}

TEST_F(UserProfileTest, SaveFailsWithoutTheUserDirectory) {
  profile::SetCurrentUserId("NNOBODY");
  UserProfile record(UserProfile::NoLoad{});
  EXPECT_FALSE(record.Save());
  EXPECT_FALSE(QDir(tree.Path("DAT/NNOBODY")).exists());
}

TEST_F(UserProfileTest, InterruptedWriteLeavesThePreviousRecordIntact) {
  UserProfile record(UserProfile::NoLoad{});
  record.SetShipperNumber("OLD111");
  ASSERT_TRUE(record.Save());
  const QByteArray before = tree.ReadFile("DAT/NTEST01/sys.dat");

  record.SetShipperNumber("NEW222");
  bool saved = true;
  {
    testsupport::FileSizeLimit limit(100); // the write stops part-way, like a full disk
    ASSERT_TRUE(limit.IsActive());
    saved = record.Save();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(tree.ReadFile("DAT/NTEST01/sys.dat"), before);
  EXPECT_EQ(QDir(tree.Path("DAT/NTEST01")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"sys.dat"}));
  EXPECT_TRUE(record.Load());
  EXPECT_EQ(record.ShipperNumber(), "OLD111");
}

} // namespace
