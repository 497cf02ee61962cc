/*
 * Feeds ReadInputNumbers byte strings through an in-memory buffer and compares what its callback
 * reports with what is expected. Read() runs the parser once and sorts each report into accepted
 * numbers or refused lines, and the tests then check both lists. One test walks a table of input
 * shapes and number kinds, the other a long input where the line numbers have to stay right to the
 * end.
 */
#include "track/TrackInput.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace track {
namespace {

// numbers and numberLines run in parallel: entry i of one belongs to entry i of the other.
struct Taken {
  QList<QByteArray> numbers;
  QList<int> numberLines;
  QList<int> refusedLines;
};

Taken Read(const QByteArray &text, NumberKind kind = NumberKind::Tracking) {
  // QBuffer wants a pointer to a byte array it may change, so it gets a local copy that outlives
  // the reading.
  QByteArray bytes = text;
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  Taken taken;
  QString error;
  EXPECT_TRUE(ReadInputNumbers(
      buffer, kind,
      [&](const InputNumber &input) {
        // An empty number is how the parser reports a refused line; the line is still given.
        if (input.number.isEmpty()) {
          taken.refusedLines << input.line;
        } else {
          taken.numbers << input.number;
          taken.numberLines << input.line;
        }
      },
      &error));
  return taken;
}

// Lines as a file or a pipe gives them: the same rule as a paste into a number box.
TEST(TrackInput, LinesGiveNumbersOrReasons) {
  // The explicit length keeps the zero byte and what follows it, where a plain C string would
  // stop.
  const QByteArray junk("\x01\xff\xfe\x00\x7f", 5);
  struct Case {
    const char *name;
    QByteArray text;
    NumberKind kind;
    QList<QByteArray> numbers;
    QList<int> refused;
  } cases[] = {
      {"one a line, blanks and hyphens dropped, lower case raised",
       "1z4a7e2w0312345677\r\n\r\nA123-456 7895\n",
       NumberKind::Tracking,
       {"1Z4A7E2W0312345677", "A1234567895"},
       {}},
      {"CSV with a header row, quoted fields and blank lines",
       "\"Ref\",\"Tracking\"\n\"PO, 44\",\"1Z4A7E2W0312345677\"\n\n  \n\"x "
       "\"\"y\"\"\",A1234567895\n",
       NumberKind::Tracking,
       {"1Z4A7E2W0312345677", "A1234567895"},
       {}},
      {"TSV row whose only field fails",
       "note\tA1234567896\nA1234567895\tx\n",
       NumberKind::Tracking,
       {"A1234567895"},
       {}},
      {"a bad check digit and binary junk are refused with their lines",
       "A1234567896\n" + junk + "\nA1234567895\n",
       NumberKind::Tracking,
       {"A1234567895"},
       {1, 2}},
      {"old Mac line ends",
       "A1234567895\r1Z4A7E2W0312345677\r",
       NumberKind::Tracking,
       {"A1234567895", "1Z4A7E2W0312345677"},
       {}},
      {"a line of any length is refused, the next one read",
       QByteArray(200000, '7') + "\nA1234567895",
       NumberKind::Tracking,
       {"A1234567895"},
       {1}},
      {"references take their prefix once; a bare prefix is refused",
       "PO44721\n3SRMA5531\n3S\n",
       NumberKind::Reference,
       {"3SPO44721", "3SRMA5531"},
       {3}},
      {"control numbers take the same check",
       "C6218402150\nC6218402151\n",
       NumberKind::Control,
       {"C6218402150"},
       {2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Taken taken = Read(c.text, c.kind);
    EXPECT_EQ(taken.numbers, c.numbers);
    EXPECT_EQ(taken.refusedLines, c.refused);
  }
}

TEST(TrackInput, AHundredThousandNumbersKeepTheirLines) {
  QByteArray text;
  for (int i = 0; i < 100000; ++i)
    text += i % 1000 == 999 ? "BAD\n" : "A1234567895\n";
  const Taken taken = Read(text);
  EXPECT_EQ(taken.numbers.size(), 99900);
  ASSERT_EQ(taken.refusedLines.size(), 100);
  EXPECT_EQ(taken.refusedLines.first(), 1000);
  EXPECT_EQ(taken.numberLines.last(), 99999);
}

} // namespace
} // namespace track
