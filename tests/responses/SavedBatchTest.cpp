/*
 * Checks the saved batch format from both sides: writer and reader must agree byte for byte, and
 * both must refuse malformed data. A batch is an inquiry type plus reply records; it is written
 * behind a one-line header, and parsing yields either the whole batch or an error code. The last
 * tests cover the default file name and the recent list, which runs on a store kept in memory.
 */
#include "responses/SavedBatch.h"

#include "hostsim/HostData.h"
#include "responses/ResponseFile.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace responses {
namespace {

// A batch of three demo replies, one with a signature and one cut short.
QByteArray DemoResponseBytes() {
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  EXPECT_TRUE(data);
  QByteArray bytes;
  for (const char *number : {"1Z4A7E2W0312345677", "1Z9X0R5V0318877662"})
    bytes += ReplyEntry(number, QByteArray::fromStdString(data->TrackingReply(number)));
  // The explicit length 18 keeps the four zero bytes after the 14 visible characters; a plain
  // literal would end at the first of them.
  bytes += ReplyEntry("A1234567895", QByteArray("STATUS : DELIV\0\0\0\0", 18));
  return bytes;
}

TEST(SavedBatchTest, SaveAndOpenRoundTripByteForByte) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  const SavedBatch batch{0, DemoResponseBytes()};
  const QString path = tree.Path(QStringLiteral("tracking-2026-12-24.qrb"));
  ASSERT_TRUE(WriteSavedBatch(path, batch));

  const QByteArray file = tree.ReadFile(QStringLiteral("tracking-2026-12-24.qrb"));
  EXPECT_TRUE(file.startsWith("QRB BATCH 1 TYPE 0 RECORDS 3\r\n"));
  const SavedBatchResult opened = ReadSavedBatch(path);
  ASSERT_TRUE(opened.batch) << SavedBatchErrorText(opened.error).toStdString();
  EXPECT_EQ(opened.batch->inquiryType, 0);
  EXPECT_EQ(opened.batch->responseBytes, batch.responseBytes);
  // Serialising the batch just read must give the same file again, so nothing is lost or
  // normalised on the way in.
  EXPECT_EQ(SavedBatchBytes(*opened.batch), file);
  // Records count from zero: index 2 is the third entry, the one whose body carries zero bytes.
  EXPECT_EQ(FindRecord(opened.batch->responseBytes, 2)->number, "A1234567895");
}

// Every cut of a good file, and hand-made damage: each is refused whole, with its reason.
TEST(SavedBatchTest, DamagedOrForeignFilesAreRefusedWhole) {
  const QByteArray good = *SavedBatchBytes({1, ReplyEntry("C6218402150", "DLVD ATLANTA")});
  // Takes each proper prefix, from the empty file to one byte short; the full file is left out
  // because it is valid.
  for (qsizetype cut = 0; cut < good.size(); ++cut) {
    const SavedBatchResult r = ParseSavedBatch(good.first(cut));
    EXPECT_FALSE(r.batch) << "cut at " << cut;
    EXPECT_NE(r.error, SavedBatchError::None);
  }
  struct Case {
    const char *what;
    QByteArray bytes;
    SavedBatchError error;
  };
  // A record is number, CR LF, body and "|". With RECORDS 2 and one record the file is Truncated;
  // with RECORDS 1 and two it has TrailingData. The "too large" body has no "|" either, so
  // TooLarge shows that size is judged before the records.
  const Case cases[] = {
      {"picture", QByteArray("\x89PNG\r\n\x1a\n", 8), SavedBatchError::NotABatch},
      {"plain response file", ReplyEntry("1Z", "X"), SavedBatchError::NotABatch},
      {"type out of range", "QRB BATCH 1 TYPE 7 RECORDS 1\r\n1Z\r\nX|", SavedBatchError::BadHeader},
      {"no count", "QRB BATCH 1 TYPE 0 RECORDS \r\n1Z\r\nX|", SavedBatchError::BadHeader},
      {"count with a sign", "QRB BATCH 1 TYPE 0 RECORDS -1\r\n1Z\r\nX|",
       SavedBatchError::BadHeader},
      {"huge count", "QRB BATCH 1 TYPE 0 RECORDS 99999999999\r\n1Z\r\nX|",
       SavedBatchError::BadHeader},
      {"more records promised", "QRB BATCH 1 TYPE 0 RECORDS 2\r\n1Z\r\nX|",
       SavedBatchError::Truncated},
      {"fewer records promised", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n1Z\r\nX|2Z\r\nY|",
       SavedBatchError::TrailingData},
      {"number without line end", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n1Z X|",
       SavedBatchError::BadRecord},
      {"empty number", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n\r\nX|", SavedBatchError::BadRecord},
      {"number too long", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n" + QByteArray(73, '1') + "\r\nX|",
       SavedBatchError::BadRecord},
      {"line break in a body", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n1Z\r\nX\nY|",
       SavedBatchError::BadRecord},
      {"control byte in a body", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n1Z\r\nX\x07Y|",
       SavedBatchError::BadRecord},
      {"too large", "QRB BATCH 1 TYPE 0 RECORDS 1\r\n1Z\r\n" + QByteArray(kMaxSavedBatchBytes, 'A'),
       SavedBatchError::TooLarge},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const SavedBatchResult r = ParseSavedBatch(c.bytes);
    EXPECT_FALSE(r.batch);
    EXPECT_EQ(static_cast<int>(r.error), static_cast<int>(c.error));
    EXPECT_FALSE(SavedBatchErrorText(r.error).isEmpty());
  }
  EXPECT_EQ(ReadSavedBatch(QStringLiteral("/nonexistent/x.qrb")).error,
            SavedBatchError::Unreadable);
}

TEST(SavedBatchTest, NothingIsWrittenForABatchTheReaderWouldRefuse) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  ASSERT_TRUE(tree.WriteFile(QStringLiteral("old.qrb"), "old contents"));
  const QString path = tree.Path(QStringLiteral("old.qrb"));
  EXPECT_FALSE(WriteSavedBatch(path, {0, QByteArray()}));
  EXPECT_FALSE(WriteSavedBatch(path, {4, ReplyEntry("1Z", "X")}));
  EXPECT_FALSE(WriteSavedBatch(path, {0, "1Z\r\nno terminator"}));
  // A refusal must come before the target is touched, or a failed save would destroy the file
  // already there.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("old.qrb")), "old contents");
}

TEST(SavedBatchTest, DefaultNameCarriesKindAndDate) {
  // Month and day are padded to two digits, so 9 March gives 2026-03-09.
  EXPECT_EQ(DefaultSavedBatchName(0, {2026, 12, 24}), QStringLiteral("tracking-2026-12-24.qrb"));
  EXPECT_EQ(DefaultSavedBatchName(1, {2027, 1, 2}), QStringLiteral("confirmation-2027-01-02.qrb"));
  EXPECT_EQ(DefaultSavedBatchName(3, {2026, 3, 9}), QStringLiteral("shipment-2026-03-09.qrb"));
}

// Stands in for persistent storage; paths is public so that a test can plant a list behind the
// back of RecentBatches.
class MemoryStore : public RecentListStore {
public:
  QStringList Load() const override { return paths; }
  void Save(const QStringList &list) override { paths = list; }
  QStringList paths;
};

TEST(SavedBatchTest, RecentListKeepsTheLatestFewOnce) {
  MemoryStore store;
  RecentBatches recent(store);
  // Five adds leave four entries, newest first: /b/1.qrb, the oldest, drops out.
  for (const char *name : {"/b/1.qrb", "/b/2.qrb", "/b/3.qrb", "/b/4.qrb", "/b/5.qrb"})
    recent.Add(QLatin1String(name));
  EXPECT_EQ(recent.Entries(), (QStringList{"/b/5.qrb", "/b/4.qrb", "/b/3.qrb", "/b/2.qrb"}));
  // Adding a known path moves it to the front instead of listing it twice.
  recent.Add(QStringLiteral("/b/3.qrb"));
  EXPECT_EQ(recent.Entries(), (QStringList{"/b/3.qrb", "/b/5.qrb", "/b/4.qrb", "/b/2.qrb"}));
  recent.Remove(QStringLiteral("/b/5.qrb"));
  EXPECT_EQ(recent.Entries(), (QStringList{"/b/3.qrb", "/b/4.qrb", "/b/2.qrb"}));
  store.paths = QStringList{"/x.qrb", "", "/x.qrb"}; // a hand-edited store
  // Entries reads the store afresh and drops blanks and repeats, so three stored paths come back
  // as one.
  EXPECT_EQ(recent.Entries(), QStringList{"/x.qrb"});
}

} // namespace
} // namespace responses
