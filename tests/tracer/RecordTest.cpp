// The tracer record column by column against a layout written out here by hand, the
// derived texts, and the reading of the host's 44-flag answer.
#include "tracer/TracerRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tracer;

// text filled with blanks to width.
std::string P(const std::string &text, std::size_t width) {
  // The width must not be smaller than the text: the subtraction is unsigned, so a longer text
  // would wrap to a huge count and std::string would throw.
  return text + std::string(width - text.size(), ' ');
}

std::string B(std::size_t width) {
  return std::string(width, ' ');
}

// Reports the first column where the record differs from the expected layout.
void ExpectColumns(const QByteArray &record, const std::string &expected) {
  // Both lengths are settled first so that the loop can index either side. ASSERT leaves this
  // helper alone; the calling test goes on.
  ASSERT_EQ(expected.size(), 950u) << "the expected layout itself is off";
  ASSERT_EQ(record.size(), 950);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (record[static_cast<qsizetype>(i)] != expected[i]) {
      // One shifted column makes nearly all later ones differ, so the report stops at the first
      // and shows 20 characters of each side from there.
      ADD_FAILURE() << "column " << i << ": got \""
                    << record.mid(static_cast<qsizetype>(i), 20).data() << "\", expected \""
                    << expected.substr(i, 20) << "\"";
      return;
    }
  }
}

// Fills the fields, choices and denial details but none of the derived texts; a test must call
// BuildTracerTexts before it builds the record. The second weight stays empty on purpose, to show
// how a gap between weights is written.
TracerRequest FullRequest() {
  TracerRequest r;
  const std::pair<int, const char *> fields[] = {
      {kShipperNumber, "4X2Y87AB"},
      {kContactAttention, "JANE DOE"},
      {kContactTelephone, "4045551212"},
      {kContactCompany, "ACME LAMPS"},
      {kContactAddress, "12 MAIN ST"},
      {kContactCity, "NEW YORK"},
      {kContactState, "NY"},
      {kContactZip, "10001"},
      {kFaxNumber, "5551234567"},
      {kReturnAttention, "BOB"},
      {kReturnTelephone, "4045559999"},
      {kReturnCompany, "ACME LAMPS"},
      {kReturnAddress, "12 MAIN ST"},
      {kReturnCity, "NEW YORK"},
      {kReturnState, "NY"},
      {kReturnZip, "10001"},
      {kConsigneeTelephone, "4025550000"},
      {kConsigneeCompany, "BETA CO"},
      {kConsigneeAddress, "9 ELM RD"},
      {kConsigneeCity, "OMAHA"},
      {kConsigneeState, "NE"},
      {kConsigneeZip, "68102"},
      {kPickupMonth, "3"},
      {kPickupDay, "5"},
      {kPickupYear, "94"},
      {kPickupRecord, "PR12345"},
      {kInvoice, "INV9"},
      {kPackagesShipped, "2"},
      {kPackagesReceived, "1"},
      {kShipmentValue, "250"},
      {kWeight1, "5"},
      {kWeight3, "12"},
      {kPurchaseOrder, "PO7"},
      {kMerchandise, "TABLE LAMPS"},
      {kOtherInformation, "LEFT AT DOCK"},
  };
  for (const auto &[control, text] : fields)
    r.SetField(control, QString::fromLatin1(text));
  r.service = kAirService;
  r.inquiry = kSecondRequest;
  r.response = kDenialOfSignature;
  r.denialName = "JOHN SMITH";
  r.denialPhone = "4045551212";
  r.denialDate = "02/03/94";
  r.trackingNumber = "1Z4A7E2W0312345677";
  r.previousRequestDate = "01-10-94"; // not part of the record
  return r;
}

TEST(TracerRecordTest, FullFormColumnByColumn) {
  TracerRequest r = FullRequest();
  BuildTracerTexts(r, {14, 5, 9, 37});
  // The hour shrinks to one character: 14 becomes 2, then 05, 09 and 37 follow as two digits each,
  // and RFI closes the ten characters.
  EXPECT_EQ(r.requestKey, "2050937RFI");
  EXPECT_EQ(r.tracerType, "S");
  EXPECT_EQ(r.optionRemarks, "JOHN SMITH,4045551212,02/03/94");
  // The fax number, packages received and consignee telephone are put in front of the typed text,
  // each with its own label, and share one slot with it.
  EXPECT_EQ(r.extraInfo, "FAX 5551234567 CONS RCVD 1 PKGS CONS PHONE 4025550000 LEFT AT DOCK");

  // Most slots are a three-digit length followed by the text, filled with blanks: 008 and 4X2Y87AB
  // take 13 columns, 3 + 10. City and state share a fixed length of 022, 20 + 2, and the date a
  // fixed 008. Weights become three digits and the empty second one leaves no trace: 005 012. In
  // the remarks, commas and slashes turn into blanks, and the Y before the return address says
  // that there is one. The return telephone has no slot.
  const std::string expected =
      "DI62VL2"
      "ZZ0000000" +
      B(11) + "S" + P("0084X2Y87AB", 13) + P("0104045551212", 17) + P("008JANE DOE", 31) +
      P("010ACME LAMPS", 31) + P("01012 MAIN ST", 31) + P("022NEW YORK", 23) + "NY" +
      P("00510001", 12) + P("000", 31) + P("007BETA CO", 31) + P("0089 ELM RD", 31) +
      P("022OMAHA", 23) + "NE" + P("00568102", 12) + "0083  5  94" + P("007PR12345", 13) +
      P("004INV9", 15) + P("0012", 6) + P("007005 012", 14) + B(3) + P("000", 27) + P("003250", 8) +
      "000" + B(44) + P("003PO7", 15) + P("011TABLE LAMPS", 66) +
      P("066FAX 5551234567 CONS RCVD 1 PKGS CONS PHONE 4025550000 LEFT AT DOCK", 113) +
      P("002DS", 7) + "000" + B(44) + P("030JOHN SMITH 4045551212 02 03 94", 66) + "Y" +
      P("003BOB", 31) + P("010ACME LAMPS", 31) + P("01012 MAIN ST", 31) + P("022NEW YORK", 23) +
      "NY" + P("00510001", 12) + "2050937RFI" + B(5) + P("0181Z4A7E2W0312345677", 28);
  ExpectColumns(BuildTracerRecord(r), expected);
}

TEST(TracerRecordTest, NoReturnAddressThreeDayProofAndUpperCasedKey) {
  TracerRequest r;
  r.SetField(kShipperNumber, "A1B2C3");
  r.SetField(kReturnTelephone, "4045559999"); // the telephone alone makes no return label
  r.service = kThreeDayService;
  BuildTracerTexts(r, {12, 30, 0, 5});
  // Hour 12 becomes the letter c. The request keeps it in lower case and the record below carries
  // it as C.
  EXPECT_EQ(r.requestKey, "c300005RFI");
  EXPECT_EQ(r.tracerType, "T");
  const QByteArray record = BuildTracerRecord(r);
  ASSERT_EQ(record.size(), 950);
  EXPECT_EQ(record.mid(28, 13), "006A1B2C3    ");
  // An empty date still announces its eight columns, while empty weights announce 000.
  EXPECT_EQ(record.mid(318, 11), "008        ");
  EXPECT_EQ(record.mid(363, 14), "000" + QByteArray(11, ' '));
  // Length 013 counts the blank after the twelve visible characters.
  EXPECT_EQ(record.mid(543, 16), "0133 DAY VANTIS ");
  EXPECT_EQ(record.mid(656, 7), "0023D  ");
  // Column 776 is the return label mark, blank here, and the 130 columns after it are the empty
  // return address. Its city and state still carry 022.
  EXPECT_EQ(record.mid(776, 131).toStdString(),
            " " + P("000", 31) + P("000", 31) + P("000", 31) + P("022", 25) + P("000", 12));
  EXPECT_EQ(record.mid(907, 10), "C300005RFI");
  EXPECT_EQ(record.mid(922), "000" + QByteArray(25, ' '));
}

TEST(TracerRecordTest, DerivedTextsFollowTheLists) {
  struct Case {
    qint16 service, inquiry, response;
    const char *type, *code, *remarks;
  };
  // The inquiry picks the type letter and the response picks the code and the remarks. Empty
  // entries keep their commas, so A1 and E5 stay recognisable as the first and fifth of five
  // numbers.
  const Case cases[] = {
      {kGroundService, kStandardRequest, kStandardProof, "T", "", ""},
      {kAirService, kUrgentRequest, kImageRequested, "V", "P", ""},
      {kThreeDayService, kSecondRequest, kPackageIdNumbers, "S", "PI", "A1,,,,E5"},
      {kGroundService, kStandardRequest, kImageOfPackageIds, "T", "PIP", "A1,,,,E5"},
      {kGroundService, kStandardRequest, kCallTagNumbers, "T", "CT", ",,C3,,"},
      {kGroundService, kStandardRequest, kDriverRelease, "T", "DS", "GARAGE,,02/03/94"},
      {kGroundService, kStandardRequest, kDamageInspection, "T", "CI", "ANN,555,9-5"},
  };
  for (const Case &c : cases) {
    TracerRequest r;
    r.service = c.service;
    r.inquiry = c.inquiry;
    r.response = c.response;
    // Each request has package IDs, call tags, release and damage details filled in together, so a
    // remark that drew on the wrong store would show.
    r.packageIds = {"A1", "", "", "", "E5"};
    r.callTags = {"", "", "C3", "", ""};
    r.releasePlace = "GARAGE";
    r.releaseDate = "02/03/94";
    r.damageName = "ANN";
    r.damagePhone = "555";
    r.damageHours = "9-5";
    BuildTracerTexts(r, {0, 0, 0, 0});
    EXPECT_EQ(r.tracerType, c.type) << c.response;
    EXPECT_EQ(r.optionCode, c.code) << c.response;
    EXPECT_EQ(r.optionRemarks, c.remarks) << c.response;
  }
  // The ends of the hour range: 23 is 11 after noon and gives b, while 0 stays 0.
  EXPECT_EQ(RequestKey({23, 59, 58, 99}), "b595899RFI");
  EXPECT_EQ(RequestKey({0, 1, 2, 3}), "0010203RFI");
}

TEST(TracerRecordTest, TextsLongerThanTheirSlotsAreFound) {
  TracerRequest r;
  // The slot holds 110 characters. The label "CONS RCVD 1 PKGS " adds 17 to the 106 typed, which
  // makes 123 and an excess of 13.
  r.SetField(kOtherInformation, QString(106, 'X'));
  r.SetField(kPackagesReceived, "1");
  BuildTracerTexts(r, {});
  std::optional<SlotOverflow> overflow = FindSlotOverflow(r);
  ASSERT_TRUE(overflow.has_value());
  EXPECT_EQ(overflow->slot, SlotOverflow::OtherInformation);
  EXPECT_EQ(overflow->excess, 13);

  r.SetField(kPackagesReceived, "");
  r.response = kPackageIdNumbers;
  // 19 + 20 + 20 characters and the four commas make exactly 63, the width of the remarks slot.
  // The fifth ID below adds one more.
  r.packageIds = {QString(19, 'A'), QString(20, 'B'), QString(20, 'C'), "", ""};
  BuildTracerTexts(r, {});
  EXPECT_FALSE(FindSlotOverflow(r).has_value()); // 63 characters fit
  r.packageIds[4] = "E";
  // The remarks are a derived text, so they are built again after the ID changes and before the
  // slots are measured.
  BuildTracerTexts(r, {});
  overflow = FindSlotOverflow(r);
  ASSERT_TRUE(overflow.has_value());
  EXPECT_EQ(overflow->slot, SlotOverflow::OptionRemarks);
  EXPECT_EQ(overflow->excess, 1);
}

TEST(TracerAnswerTest, FlagsBecomeAtMostTenTexts) {
  const QByteArray accepted(44, '0');
  TracerAnswer a = InterpretTracerAnswer(accepted);
  EXPECT_EQ(a.kind, TracerAnswer::Accepted);
  EXPECT_TRUE(a.messages.isEmpty());

  // Twelve flags: 0 and 2 to 12; the last two are not named.
  QByteArray twelve = accepted;
  // A flag counts as raised with 1 as well as with X.
  twelve[0] = '1';
  for (int i = 2; i <= 12; ++i)
    twelve[i] = 'X';
  // What follows the first 44 characters is ignored, so the 80 extra ones raise nothing.
  a = InterpretTracerAnswer(twelve + QByteArray(80, '1'));
  EXPECT_EQ(a.kind, TracerAnswer::Rejected);
  EXPECT_EQ(a.messages, QStringList({"Length Error", "TCT Error (Shipper)", "Origin District Error",
                                     "Destination Zip Code Invalid", "Shipper Number Invalid",
                                     "Shipper Telephone Number Invalid",
                                     "Shipper Attention Invalid", "Shipper Name Invalid",
                                     "Shipper Address Invalid", "Shipper City/State Invalid"}));

  QByteArray last = accepted;
  last[43] = '1';
  EXPECT_EQ(InterpretTracerAnswer(last).messages, QStringList{"Invalid Tracking Number"});

  // An answer of threes is the center-down reply and gives one message, not ten flag texts. Five
  // of them are enough; four are too short to mean anything.
  EXPECT_EQ(InterpretTracerAnswer(QByteArray(44, '3')).messages,
            QStringList{"Center Is Down, Try again later"});
  EXPECT_EQ(InterpretTracerAnswer("33333").kind, TracerAnswer::Rejected);
  EXPECT_EQ(InterpretTracerAnswer(QByteArray(43, '0')).kind, TracerAnswer::Invalid);
  EXPECT_EQ(InterpretTracerAnswer("3333").kind, TracerAnswer::Invalid);
  EXPECT_EQ(InterpretTracerAnswer({}).kind, TracerAnswer::Invalid);
  // Flags run from 0 to 43, so 44 is the first number without a text.
  EXPECT_EQ(TracerErrorText(44), QString());
}

} // namespace
