/*
 * Turns stored demo host replies into summary rows and checks what becomes of those rows in CSV
 * and in the table. Summarize feeds one number and one reply body to SummarizeReply, while the
 * batch tests join several records with ReplyEntry and hand the whole to SummarizeBatch. CSV
 * output is read back through ParseCsv, so the comparisons are mostly between field values and not
 * between quoted bytes. The last test drives a shown CBatchSummaryView with keys and clicks and
 * reads its signal through a spy, so it needs a live QApplication.
 */
#include "responses/BatchSummary.h"

#include "hostsim/HostData.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CBatchSummaryView.h"
#include "tests/responses/DemoData.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace responses {
namespace {

using responsetest::Demo;

// Both strings are copied by length, so a NUL inside a reply body would not cut it short on the
// way to SummarizeReply.
SummaryRow Summarize(ReplyKind kind, const std::string &number, const std::string &body) {
  return SummarizeReply(kind, {QByteArray::fromStdString(number), QByteArray::fromStdString(body)});
}

// A second mapping from host words to a status, kept apart from the code under test so that the
// two can disagree. The match is exact, and words not named here are expected as InTransit.
ParcelStatus StatusOfHostWords(const std::string &status) {
  if (status == "DELIVERED")
    return ParcelStatus::Delivered;
  if (status == "DELIVERY ATTEMPTED")
    return ParcelStatus::Exception;
  return ParcelStatus::InTransit; // IN TRANSIT, PICKED UP
}

// Every package of the demo data: status, first activity and signer as the host holds them.
TEST(BatchSummaryTest, TrackingRepliesOfEveryDemoPackage) {
  // With no packages the loop would check nothing and the test would still pass.
  ASSERT_FALSE(Demo().Packages().empty());
  for (const hostsim::Package &p : Demo().Packages()) {
    SCOPED_TRACE(p.tracking);
    const SummaryRow row =
        Summarize(ReplyKind::Tracking, p.tracking, Demo().TrackingReply(p.tracking));
    EXPECT_EQ(row.number.toStdString(), p.tracking);
    EXPECT_EQ(row.status, StatusOfHostWords(p.status));
    // front() on an empty event list is undefined, so the test stops here before the three reads
    // below.
    ASSERT_FALSE(p.events.empty());
    EXPECT_EQ(row.date.toStdString(), p.events.front().date);
    EXPECT_EQ(row.time.toStdString(), p.events.front().time);
    EXPECT_EQ(row.place.toStdString(), p.events.front().location);
    EXPECT_EQ(row.signedBy.toStdString(), p.signedBy);
  }
}

// The other layouts of the demo data, each with what the summary must read from it.
TEST(BatchSummaryTest, OtherReplyLayoutsOfTheDemoData) {
  const hostsim::HostData &d = Demo();
  struct Case {
    const char *what;
    ReplyKind kind;
    std::string number, body;
    ParcelStatus status;
    const char *date, *time, *place, *signedBy;
  };
  // Each body is built from the demo data when the array is set up, and the text after the status
  // is in the order date, time, place, signer. A reference with one delivered package keeps that
  // package's date and place, while one delivered beside one still moving counts as InTransit. A
  // delivery followed by an attempt stays Delivered with its own date, 12/17/26. Text that speaks
  // of transit days but of no parcel is Unclassified, not InTransit.
  const Case cases[] = {
      {"unknown valid number", ReplyKind::Tracking, "1Z4A7E2W0312345685",
       d.TrackingReply("1Z4A7E2W0312345685"), ParcelStatus::NotFound, "", "", "", ""},
      {"invalid number", ReplyKind::Tracking, "1Z123", d.TrackingReply("1Z123"),
       ParcelStatus::NotFound, "", "", "", ""},
      // Two packages: no one date or place stands for both (the batch lists each package).
      {"reference, one delivered and one on its way", ReplyKind::Tracking, "3SPO44721",
       d.ReferenceReply("4X2Y87", "3SPO44721"), ParcelStatus::InTransit, "", "", "", ""},
      {"reference, one delivered", ReplyKind::Tracking, "3SINV2026118",
       d.ReferenceReply("7Q5518", "3SINV2026118"), ParcelStatus::Delivered, "12/16/26", "",
       "PHILADELPHIA, PA, US", ""},
      {"reference not on file", ReplyKind::Tracking, "3SNONE", d.ReferenceReply("4X2Y87", "3SNONE"),
       ParcelStatus::NotFound, "", "", "", ""},
      {"shipment, one in transit", ReplyKind::Tracking, "1Z4A7E2W0312345677",
       d.ShipmentReply("4X2Y87", 'T', "1Z4A7E2W0312345677"), ParcelStatus::InTransit, "", "", "",
       ""},
      {"shipment not on file", ReplyKind::Tracking, "1Z4A7E2W0312345677",
       d.ShipmentReply("000000", 'T', "1Z4A7E2W0312345677"), ParcelStatus::NotFound, "", "", "",
       ""},
      {"host error", ReplyKind::Tracking, "1Z4A7E2W0312345677", d.Answer("PT22      PT22").body,
       ParcelStatus::HostError, "", "", "", ""},
      {"delivered with signature", ReplyKind::DeliveryConfirmation, "C6218402150",
       d.DeliveryReply("C6218402150"), ParcelStatus::Delivered, "12/18/26", "", "ATLANTA GA",
       "J WALKER"},
      {"delivered, then an attempt", ReplyKind::DeliveryConfirmation, "C6218402169",
       d.DeliveryReply("C6218402169"), ParcelStatus::Delivered, "12/17/26", "", "NEWARK NJ",
       "T NAKAMURA"},
      {"in transit", ReplyKind::DeliveryConfirmation, "C6218402178", d.DeliveryReply("C6218402178"),
       ParcelStatus::InTransit, "12/19/26", "", "HODGKINS IL", ""},
      {"system unavailable", ReplyKind::DeliveryConfirmation, "C6218880018",
       d.DeliveryReply("C6218880018"), ParcelStatus::HostError, "", "", "", ""},
      {"control number not on file", ReplyKind::DeliveryConfirmation, "C0000000000",
       d.DeliveryReply("C0000000000"), ParcelStatus::NotFound, "", "", "", ""},
      {"time in transit text", ReplyKind::Tracking, "Z30301",
       hostsim::TrackingRow("GROUND SERVICE FROM ZIP 30301 TO ZIP 10001: 2 BUSINESS DAYS"),
       ParcelStatus::Unclassified, "", "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const SummaryRow row = Summarize(c.kind, c.number, c.body);
    EXPECT_EQ(row.number.toStdString(), c.number);
    // Compared as words so that a failure prints a readable status instead of a bare enum value.
    EXPECT_EQ(ParcelStatusText(row.status).toStdString(), ParcelStatusText(c.status).toStdString());
    // The expected texts must be "" and never null where a column is blank, since comparing a
    // std::string with a null pointer is undefined.
    EXPECT_EQ(row.date.toStdString(), c.date);
    EXPECT_EQ(row.time.toStdString(), c.time);
    EXPECT_EQ(row.place.toStdString(), c.place);
    EXPECT_EQ(row.signedBy.toStdString(), c.signedBy);
  }
}

// A small RFC 4180 reader: quoted fields with doubled quotes, CR LF row ends.
QList<QStringList> ParseCsv(const QByteArray &bytes) {
  const QString text = QString::fromUtf8(bytes);
  QList<QStringList> rows;
  QStringList row;
  QString field;
  // True between an opening quote and its closing one. Commas and CR LF met in that state belong
  // to the field and end nothing.
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Two quotes inside a quoted field stand for one, and the extra step of i skips the second.
      // In "1Z""QUOTED""" the first quote opens the field, each pair adds one quote, and the last
      // one closes it, which leaves 1Z"QUOTED". The bound on i + 1 matters when a quote is the
      // final character.
      if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        field += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      row << field;
      // Only the pair CR LF outside quotes ends a row; a lone CR or LF falls through to the last
      // branch and is kept as text. The field still being gathered must be added before the row is
      // stored, and the LF is then skipped.
      field.clear();
    } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      row << field;
      rows << row;
      row.clear();
      field.clear();
      ++i;
    } else {
      field += c;
    }
  }
  // Both are emptied at each CR LF, so anything left over means the text stopped in the middle of
  // a row. That remainder is reported but not returned. EXPECT is needed because the fatal ASSERT
  // form cannot be used in a function that returns a value.
  EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "last row has no CR LF";
  return rows;
}

TEST(BatchSummaryTest, CsvRoundTripsThroughAParser) {
  QList<SummaryRow> rows;
  for (const hostsim::Package &p : Demo().Packages())
    rows << Summarize(ReplyKind::Tracking, p.tracking, Demo().TrackingReply(p.tracking));
  // One row with everything that calls for quoting or encoding: quotes, a comma, a line break
  // inside a field and a letter outside ASCII. Its date and time stay empty, so blank columns are
  // covered as well.
  SummaryRow awkward;
  awkward.number = QStringLiteral("1Z\"QUOTED\"");
  awkward.status = ParcelStatus::Exception;
  awkward.place = QStringLiteral("Saint-Étienne, FR\r\nDock 4");
  awkward.signedBy = QStringLiteral("O'Brien; \"Ann\"");
  rows << awkward;

  const QList<QStringList> parsed = ParseCsv(SummaryCsv(rows));
  // One more than the rows, for the header. The loop below reads parsed[i + 1], so a wrong count
  // has to end the test here.
  ASSERT_EQ(parsed.size(), rows.size() + 1);
  EXPECT_EQ(parsed[0], (QStringList{"Number", "Status", "Date", "Time", "Place", "Signed by"}));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const SummaryRow &r = rows[i];
    EXPECT_EQ(parsed[i + 1], (QStringList{r.number, ParcelStatusText(r.status), r.date, r.time,
                                          r.place, r.signedBy}));
  }
  // ParseCsv has already decoded the text, so the raw bytes are checked separately: É must be the
  // UTF-8 pair C3 89, and the line break must stay inside the quotes as CR LF.
  EXPECT_TRUE(SummaryCsv(rows).contains("\"Saint-\xc3\x89tienne, FR\r\nDock 4\""));
}

// Host text that a spreadsheet would take for a formula gets a leading apostrophe, in
// every column; everything else of the field stays as the host sent it.
TEST(BatchSummaryTest, CsvFieldsNeverStartAFormula) {
  struct Case {
    QString host;
    QString written; // as a spreadsheet reads the field back
  };
  // A leading tab or CR counts like a formula sign, and the apostrophe goes in front of it: a tab
  // followed by =1 becomes an apostrophe, the tab, then =1. The last three cases must come back
  // unchanged, including the empty field, which gets no apostrophe.
  const Case cases[] = {
      {QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"),
       QStringLiteral("'=HYPERLINK(\"http://x\",\"y\")")},
      {QStringLiteral("+1+cmd|' /C calc'!A0"), QStringLiteral("'+1+cmd|' /C calc'!A0")},
      {QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
      {QStringLiteral("@SUM(A1:A9)"), QStringLiteral("'@SUM(A1:A9)")},
      {QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
      {QStringLiteral("\r=1"), QStringLiteral("'\r=1")},
      {QStringLiteral("A=1+2-3@4"), QStringLiteral("A=1+2-3@4")}, // only the first character
      {QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
      {QString(), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.host.toStdString());
    SummaryRow row;
    // The same text goes into all five host columns, so one row tests each of them. The status is
    // left at its initial value, and its wording is expected without an apostrophe.
    row.number = row.date = row.time = row.place = row.signedBy = c.host;
    const QList<QStringList> parsed = ParseCsv(SummaryCsv({row}));
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[1], (QStringList{c.written, ParcelStatusText(row.status), c.written, c.written,
                                      c.written, c.written}));
  }
}

TEST(BatchSummaryTest, WholeFileGivesOneRowPerRecord) {
  QByteArray file;
  file += ReplyEntry("C6218402150", QByteArray::fromStdString(Demo().DeliveryReply("C6218402150")));
  file += ReplyEntry("C6218880027", QByteArray::fromStdString(Demo().DeliveryReply("C6218880027")));
  const QList<SummaryRow> rows = SummarizeBatch(ReplyKind::DeliveryConfirmation, file);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].status, ParcelStatus::Delivered);
  // A reply that reports a host error still takes up a row, so the rows stay in step with the
  // records of the file.
  EXPECT_EQ(rows[1].status, ParcelStatus::HostError);
}

// A reference or shipment reply lists packages: each gets its own row, with its own status,
// date and place, in the table and in the CSV, and remembers the reply it came from and the
// number that was asked.
TEST(BatchSummaryTest, ReferenceAndShipmentRepliesGiveOneRowPerPackage) {
  QByteArray file;
  file += ReplyEntry("1Z9X0R5V0318877662",
                     QByteArray::fromStdString(Demo().TrackingReply("1Z9X0R5V0318877662")));
  file += ReplyEntry("3SPO44721",
                     QByteArray::fromStdString(Demo().ReferenceReply("4X2Y87", "3SPO44721")));
  file += ReplyEntry("1Z4A7E2W0312345677", QByteArray::fromStdString(Demo().ShipmentReply(
                                               "4X2Y87", 'T', "1Z4A7E2W0312345677")));
  const QList<SummaryRow> rows = SummarizeBatch(ReplyKind::Tracking, file);
  // The three replies list 1, 2 and 3 packages, which makes six rows in file order. Rows are not
  // merged: 1Z4A7E2W0312345677 appears once for the reference reply and once for the shipment
  // reply. reply counts from 0, and inquiry differs from number wherever the package was found
  // through something else.
  const struct {
    const char *number, *inquiry;
    int reply;
    ParcelStatus status;
    const char *date, *place;
  } expected[] = {
      {"1Z9X0R5V0318877662", "1Z9X0R5V0318877662", 0, ParcelStatus::InTransit, "12/19/26",
       "HODGKINS, IL, US"},
      {"1Z4A7E2W0312345677", "3SPO44721", 1, ParcelStatus::Delivered, "12/18/26",
       "ATLANTA, GA, US"},
      {"1Z9X0R5V0318877662", "3SPO44721", 1, ParcelStatus::InTransit, "12/19/26",
       "HODGKINS, IL, US"},
      {"1Z4A7E2W0312345677", "1Z4A7E2W0312345677", 2, ParcelStatus::Delivered, "12/18/26",
       "ATLANTA, GA, US"},
      {"1Z9X0R5V0318877662", "1Z4A7E2W0312345677", 2, ParcelStatus::InTransit, "12/19/26",
       "HODGKINS, IL, US"},
      {"1Z2B6W1Y0344100917", "1Z4A7E2W0312345677", 2, ParcelStatus::Delivered, "12/18/26",
       "AUSTIN, TX, US"},
  };
  // Both arrays are indexed by the same i below, so their sizes must agree first.
  ASSERT_EQ(rows.size(), std::size(expected));
  const QList<QStringList> csv = ParseCsv(SummaryCsv(rows));
  ASSERT_EQ(csv.size(), rows.size() + 1);
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].number, expected[i].number);
    EXPECT_EQ(rows[i].inquiry, expected[i].inquiry);
    EXPECT_EQ(rows[i].reply, expected[i].reply);
    EXPECT_EQ(rows[i].status, expected[i].status);
    EXPECT_EQ(rows[i].date, expected[i].date);
    EXPECT_EQ(rows[i].place, expected[i].place);
    // Columns 1, 4 and 0 are status, place and number. value() gives an empty string for a row
    // that is too short, so a missing column fails the comparison instead of stopping the program.
    EXPECT_EQ(csv[i + 1].value(1), ParcelStatusText(expected[i].status));
    EXPECT_EQ(csv[i + 1].value(4), expected[i].place);
    EXPECT_EQ(csv[i + 1].value(0), expected[i].number);
  }
}

// The table as the user meets it: keys, Enter, double-click, and what a screen reader reads.
TEST(BatchSummaryTest, ViewReportsTheChosenRowAndNamesItsRows) {
  QList<SummaryRow> rows;
  for (const char *number : {"1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "1Z0A9C4T0212121213"})
    rows << Summarize(ReplyKind::Tracking, number, Demo().TrackingReply(number));
  ui::CBatchSummaryView view;
  view.SetRows(rows);
  view.resize(700, 200);
  view.show();
  // The spy records only what is emitted after it is attached, so it has to exist before the first
  // key press.
  QSignalSpy activated(&view, &ui::CBatchSummaryView::RowActivated);

  view.setFocus();
  // Two steps down must end on row 2, which means the table has to start with row 0 current.
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(activated.size(), 1);
  // Taking the entry out empties the spy, so the signals counted after the double-click are new
  // ones. The argument is the row index, counted from 0.
  EXPECT_EQ(activated.takeFirst().at(0).toInt(), 2);

  // The rectangle is in viewport coordinates, so the clicks below go to the viewport and not to
  // the view. Column 1 is used to show that a row opens from a cell other than its number.
  const QRect cell = view.visualItemRect(view.item(1, 1));
  // A real double-click: the first click selects, the second one opens.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
  // The click sequence may emit more than one signal; what counts is that the last one names row
  // 1.
  ASSERT_GE(activated.size(), 1);
  EXPECT_EQ(activated.last().at(0).toInt(), 1);

  QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Batch summary"));
  // The first cell speaks for its whole row: number, status, date and time as one part, place,
  // then signer, joined by commas.
  EXPECT_EQ(view.item(0, 0)->data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("1Z4A7E2W0312345677, Delivered, 12/18/26 10:42, ATLANTA, GA, US, "
                           "signed by J WALKER"));
  EXPECT_EQ(view.item(2, 1)->text(), QStringLiteral("Exception"));
  // A cell too narrow for its text still gives all of it, and its column fits the content.
  for (int row = 0; row < view.rowCount(); ++row)
    for (int column = 0; column < view.columnCount(); ++column) {
      const QTableWidgetItem *item = view.item(row, column);
      EXPECT_EQ(item->toolTip(), item->text());
      // The last column is left out of the width check. For the others horizontalAdvance measures
      // the bare text without cell margins, so it is a lower bound.
      if (column + 1 < view.columnCount()) {
        EXPECT_GE(view.columnWidth(column), view.fontMetrics().horizontalAdvance(item->text()));
      }
    }
}

} // namespace
} // namespace responses
