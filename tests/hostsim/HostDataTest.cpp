// The demo data set and the reply bodies the host builds from it.

#include "hostsim/HostData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace hostsim;

namespace {

// The check-digit rule as the workstation states it, written again here so that
// the data set is checked against the rule rather than against itself.
bool CheckDigitRule(const std::string &n) {
  // Positions count from 1, as in the written rule. Letters are not folded to a digit here, so a
  // letter counts as its character code less 48, for example 'A' as 17.
  auto v = [&](std::size_t pos) {
    return static_cast<int>(static_cast<unsigned char>(n[pos - 1])) - 48;
  };
  auto digitOf = [](char c) { return c >= 'A' && c <= 'Z' ? (c - 63) % 10 : c - '0'; };
  if (n.size() == 11) {
    // The first character takes no part in the sum. For A1234567895 the doubled positions give 2 *
    // (2+4+6+8) = 40 and the others 1+3+5+7+9 = 25, so the total is 65 and the check digit is 5.
    const int total = 2 * (v(3) + v(5) + v(7) + v(9)) + v(2) + v(4) + v(6) + v(8) + v(10);
    // The outer % 10 turns a result of 10 into 0 when the total is already a multiple of ten.
    return n[10] == '0' + (10 - total % 10) % 10;
  }
  std::string body;
  // Both longer forms reduce to 16 characters, 15 weighted ones and the check digit. The
  // 18-character form drops its first two; the 21-character form drops its first three and the two
  // at offsets 9 and 10.
  if (n.size() == 18)
    body = n.substr(2, 16);
  else if (n.size() == 21)
    body = n.substr(3, 6) + n.substr(11, 10);
  else
    return false;
  int sum = 0;
  // Weights alternate 1 and 2, and a doubled digit is added whole, not split into its own digits.
  // XY123456AB76543219 gives 27 + 2 * 27 = 81, so its check digit is 9.
  for (std::size_t i = 0; i < 15; ++i)
    sum += (i % 2 == 0 ? 1 : 2) * digitOf(body[i]);
  return body[15] == '0' + (10 - sum % 10) % 10;
}

// Loaded once, on the first call, and shared by the tests. A failed load is reported in whichever
// test calls first; the later ones then run against the empty set made from "{}", which FromJson
// has to accept for the dereference to be valid.
const HostData &Demo() {
  static const HostData data = [] {
    QString error;
    auto d = HostData::Load(HostData::DefaultPath(), &error);
    EXPECT_TRUE(d.has_value()) << error.toStdString();
    return d ? *d : *HostData::FromJson("{}", nullptr);
  }();
  return data;
}

// Accepts plain ASCII from space to '~' except '|'. Bytes above 126 fail whether char is signed or
// not, and an empty string passes.
bool Printable(const std::string &s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126 && c != '|'; });
}

// Gives exactly width characters: longer text is cut, shorter text is filled with blanks on the
// right.
std::string Pad(const std::string &s, std::size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The count that precedes a field, so 6 becomes "06". It stays two characters wide only for values
// below 100.
std::string TwoDigits(std::size_t n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Builds a 71-character record: code, counted shipper, second counted shipper, the kind at offset
// 28, then the counted number in 40 columns. Kind 'T' leaves the second shipper as "00" and
// blanks, whatever runShipper holds; other kinds fill it in.
std::string Record22(char kind, const std::string &number, const std::string &runShipper = "") {
  const std::string shipper = "4X2Y87";
  return "PT22" + TwoDigits(shipper.size()) + Pad(shipper, 10) +
         (kind == 'T' ? "00" + std::string(10, ' ')
                      : TwoDigits(runShipper.size()) + Pad(runShipper, 10)) +
         kind + TwoDigits(number.size()) + Pad(number, 40);
}

// The request code goes in front in ten columns, and the record then repeats it as its own first
// four characters.
std::string Body(const std::string &code, const std::string &record) {
  return Pad(code, 10) + record;
}

TEST(HostDemoData, TrackingNumbersPassTheCheckDigitRuleInEveryLength) {
  std::set<std::size_t> lengths;
  int withSignature = 0;
  for (const Package &p : Demo().Packages()) {
    EXPECT_TRUE(CheckDigitRule(p.tracking)) << p.tracking;
    EXPECT_TRUE(IsValidTrackingNumber(p.tracking)) << p.tracking;
    lengths.insert(p.tracking.size());
    withSignature += !p.signedBy.empty();
  }
  // Shipments keep their own lists of numbers, so a mistyped one here would not show up in the
  // loop over Packages.
  for (const Shipment &s : Demo().Shipments())
    for (const std::string &t : s.packages)
      EXPECT_TRUE(CheckDigitRule(t)) << t;
  // Comparing whole sets means that each of the three lengths must occur and that no other may.
  EXPECT_EQ(lengths, (std::set<std::size_t>{11, 18, 21}));
  EXPECT_GE(withSignature, 2);
  // The workstation's own examples.
  EXPECT_TRUE(CheckDigitRule("A1234567895"));
  EXPECT_TRUE(IsValidTrackingNumber("XY123456AB76543219"));
  // One more than the right check digit, 5, so only the last character is at fault.
  EXPECT_FALSE(IsValidTrackingNumber("A1234567896"));
}

TEST(HostDemoData, TrackingRepliesAreRowsOf79ThenTheSignature) {
  bool sawLong = false;
  for (const Package &p : Demo().Packages()) {
    const std::string reply = Demo().TrackingReply(p.tracking);
    // Without a signature there is no '$', find gives npos and the substr below takes the whole
    // reply as text.
    const std::size_t dollar = reply.find('$');
    const std::string text = reply.substr(0, dollar);
    EXPECT_EQ(text.size() % 79, 0u) << p.tracking;
    EXPECT_TRUE(Printable(reply));
    EXPECT_NE(text.find(p.tracking), std::string::npos);
    // The '$' part must be there exactly when the package has a signer, so neither a missing nor a
    // stray signature gets through.
    EXPECT_EQ(dollar != std::string::npos, !p.signedBy.empty());
    if (dollar != std::string::npos) {
      EXPECT_EQ(reply.compare(dollar, 8, "$IMG001;"), 0);
      EXPECT_EQ(reply.back(), '$');
      EXPECT_LE(reply.size() - dollar, 8191u);
    }
    // At least one package must keep a reply of more than 4000 characters, so trimming the demo
    // data can fail here.
    sawLong = sawLong || reply.size() > 4000;
  }
  EXPECT_TRUE(sawLong);
  // T5000123463 satisfies the check digit (the total is 27, so 3) but is not on file, which gives
  // three rows. Raising the last digit to 4 gives the other refusal, so the two cases stay
  // distinct.
  const std::string unknown = Demo().TrackingReply("T5000123463");
  EXPECT_EQ(unknown.size(), 3 * 79u);
  EXPECT_NE(unknown.find("NO INFORMATION AVAILABLE"), std::string::npos);
  EXPECT_NE(Demo().TrackingReply("T5000123464").find("INVALID TRACKING NUMBER"), std::string::npos);
}

TEST(HostDemoData, DeliveryConfirmationRowsAndErrors) {
  int normal = 0, errors = 0;
  for (const ControlNumber &c : Demo().ControlNumbers()) {
    const std::string reply = Demo().DeliveryReply(c.number);
    EXPECT_TRUE(Printable(reply));
    // An entry with an error answers "$E" instead of rows, so the column checks below do not apply
    // to it.
    if (!c.error.empty()) {
      EXPECT_EQ(reply.substr(0, 2), "$E") << c.number;
      ++errors;
      continue;
    }
    ++normal;
    const std::string rows = reply.substr(0, reply.find('$'));
    // Each row takes 72 characters. ASSERT ends the test here because the column checks below rely
    // on that length.
    ASSERT_EQ(rows.size(), 72 * c.rows.size());
    EXPECT_EQ(rows.substr(0, 4), Pad(c.rows[0].type, 4));
    EXPECT_EQ(rows.substr(30, 8), Pad(c.rows[0].date, 8));
    EXPECT_EQ(rows.find(':'), std::string::npos);
  }
  EXPECT_GE(normal, 2);
  EXPECT_GE(errors, 1);
  EXPECT_EQ(Demo().DeliveryReply("99999").substr(0, 2), "$N");
}

TEST(HostDemoData, ProofOfDeliveryAnswersHaveTheFixedFields) {
  const std::string delivered = Demo().PodReply("1Z4A7E2W0312345677");
  // The checks below cut at fixed offsets, the last field being 184 to 192, so a wrong length has
  // to stop the test first.
  ASSERT_EQ(delivered.size(), 193u);
  EXPECT_EQ(delivered.substr(0, 30), Pad("1Z4A7E2W0312345677", 30));
  EXPECT_EQ(delivered.substr(60, 8), "12/14/26");
  EXPECT_EQ(delivered.substr(68, 4), "DLVD");
  EXPECT_EQ(delivered.substr(72, 8), "12/18/26");
  EXPECT_EQ(delivered.substr(80, 5), "10:42");
  EXPECT_EQ(delivered.substr(85, 31), Pad("J WALKER", 31));
  EXPECT_EQ(delivered.substr(129, 3), "GND");
  EXPECT_EQ(delivered.substr(184, 9), Pad("30309", 9));
  EXPECT_EQ(Demo().PodReply("1Z9X0R5V0318877662").substr(68, 4), "NODL");
  const std::string unknown = Demo().PodReply("T5000123463");
  EXPECT_EQ(unknown.substr(68, 4), "ERR ");
  // In an error answer the message takes the columns that hold the signer's name in a delivered
  // one; its 27 characters fit the 31 there.
  EXPECT_EQ(unknown.substr(85, 27), "TRACKING NUMBER NOT ON FILE");
}

TEST(HostDemoData, TimeInTransitAnswers) {
  struct Case {
    char originKind;
    const char *origin;
    char destinationKind;
    const char *destination;
    const char *start;
  };
  // An end point is a ZIP code (Z), a shipper number (S) or a tracking number (T), and the last
  // two are resolved to a ZIP first: 4X2Y87 to 10001, for example. The blank after "1 BUSINESS
  // DAY" is deliberate, since it rules out "DAYS".
  const Case cases[] = {
      {'Z', "30301", 'Z', "30309", "01GROUND SERVICE FROM ZIP 30301 TO ZIP 30309: 1 BUSINESS DAY "},
      {'S', "4X2Y87", 'Z', "98101",
       "01GROUND SERVICE FROM ZIP 10001 TO ZIP 98101: 5 BUSINESS DAYS"},
      {'T', "1Z7F3E8A1290455125", 'S', "4X2Y87", "01GROUND SERVICE FROM ZIP 98101 TO ZIP 10001"},
      {'Z', "30301", 'Z', "99999", "$E0042$"},
      {'Z', "30301", 'Z', "96799", "$M NO GROUND SERVICE"},
      {'S', "NOSUCH", 'Z', "30301", "$M ORIGIN SHIPPER NUMBER NOT ON FILE$"},
      {'Z', "3030", 'Z', "30301", "$M ORIGIN INVALID ZIP CODE$"},
  };
  for (const Case &c : cases) {
    const std::string reply =
        Demo().TransitReply(c.originKind, c.origin, c.destinationKind, c.destination);
    // rfind with position 0 can match only at the start, so this is a starts-with test. The text
    // after the expected part is left open.
    EXPECT_EQ(reply.rfind(c.start, 0), 0u) << reply;
    EXPECT_TRUE(Printable(reply));
  }
}

TEST(HostDemoData, ReferenceAndShipmentReplies) {
  const std::string byReference = Demo().ReferenceReply("4X2Y87", "3SPO44721");
  EXPECT_NE(byReference.find("1Z4A7E2W0312345677"), std::string::npos);
  EXPECT_NE(byReference.find("1Z9X0R5V0318877662"), std::string::npos);
  EXPECT_EQ(byReference.size() % 79, 0u);
  // The same reference under another shipper finds nothing: the lookup is by shipper and reference
  // together.
  EXPECT_NE(Demo().ReferenceReply("7Q5518", "3SPO44721").find("NO PACKAGES FOUND"),
            std::string::npos);
  // Tracking number, reference and the 'P' key must all lead to the same shipment, so the same
  // package is looked for in each reply.
  for (const char kind : {'T', 'R', 'P'}) {
    const char *key = kind == 'T' ? "1Z4A7E2W0312345677" : kind == 'R' ? "3SPO44721" : "1230007";
    const std::string reply = Demo().ShipmentReply("4X2Y87", kind, key);
    // Whole rows also keep row + 1 inside the reply in the loop below.
    ASSERT_EQ(reply.size() % 79, 0u);
    // Package lines show their tracking number first, after the row's hidden character.
    bool found = false;
    for (std::size_t row = 0; row < reply.size(); row += 79)
      found = found || reply.compare(row + 1, 18, "1Z2B6W1Y0344100917") == 0;
    EXPECT_TRUE(found) << kind;
  }
  EXPECT_GT(Demo().ShipmentReply("7Q5518", 'P', "9040012").size(), 4000u);
}

TEST(HostDemoData, RequestsAreDispatchedByRecordCode) {
  struct Case {
    std::string body;
    std::uint16_t status;
    std::string answer; // empty: only the status matters
  };
  // Expected answers come from calling the reply methods directly, so this tests only the parsing
  // and the choice of method. The PT20 record names the destination first, while TransitReply
  // takes the origin first. The last four are refused with 999: an unknown code, a body with no
  // record, a record cut short and an unknown kind.
  const Case cases[] = {
      {Body("PT22", Record22('T', "A1234567895")), 0, Demo().TrackingReply("A1234567895")},
      {Body("PT22", Record22('R', "3SPO44721", "4X2Y87")), 0,
       Demo().ReferenceReply("4X2Y87", "3SPO44721")},
      {Body("PT24", "PT24" + Record22('T', "1Z4A7E2W0312345677").substr(4)), 0,
       Demo().PodReply("1Z4A7E2W0312345677")},
      {Body("PT37", "PT37064X2Y87    064X2Y87    P071230007" + std::string(33, ' ') + "3"), 0,
       Demo().ShipmentReply("4X2Y87", 'P', "1230007")},
      {Body("DC31", "DC31C6218402150055025    "), 0, Demo().DeliveryReply("C6218402150")},
      {Body("PT20", "PT20DS064X2Y87    OZ0530301" + std::string(35, ' ')), 0,
       Demo().TransitReply('Z', "30301", 'S', "4X2Y87")},
      {Body("XX99", "XX99"), 999, "INVALID REQUEST CODE XX99"},
      {"PT22", 999, ""},
      {Body("PT22", "PT22AB"), 999, ""},
      {Body("PT22", Record22('Q', "A1234567895")), 999, ""},
  };
  for (const Case &c : cases) {
    const HostAnswer a = Demo().Answer(c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    if (!c.answer.empty()) {
      EXPECT_EQ(a.body, c.answer) << c.body;
    }
    // Refusals must carry some text too, including those whose wording is not checked.
    EXPECT_FALSE(a.body.empty());
  }
}

// ---- tracer records, built column by column as the workstation builds them

std::string
TracerRecord(const std::map<std::size_t, std::pair<std::size_t, std::string>> &edits = {}) {
  std::string r(950, ' ');
  // Overwrites in place, so the record keeps its 950 characters as long as the text ends within
  // it.
  auto put = [&](std::size_t pos, const std::string &s) { r.replace(pos, s.size(), s); };
  // A counted field is a three-digit length followed by the text, cut to width; the rest stays
  // blank. "4X2Y87" at 28 becomes "0064X2Y87", and the next field starts at 28 + 3 + 10 = 41.
  auto counted = [&](std::size_t pos, std::size_t width, const std::string &s) {
    const std::string text = s.substr(0, width);
    put(pos,
        (text.size() < 100 ? (text.size() < 10 ? "00" : "0") : "") + std::to_string(text.size()));
    put(pos + 3, text);
  };
  put(0, "DI62VL2");
  put(7, "ZZ0000000");
  put(27, "T");
  const std::map<std::size_t, std::pair<std::size_t, std::string>> defaults = {
      {28, {10, "4X2Y87"}},
      {41, {14, "404 555 1212"}},
      {58, {28, "J WALKER"}},
      {89, {28, "HARBOR LINE"}},
      {120, {28, "12 DOCK ST"}},
      {176, {9, "10001"}},
      {188, {28, "R STONE"}},
      {219, {28, "PEACH TRADERS"}},
      {250, {28, "1180 PEACHTREE"}},
      {306, {9, "30309"}},
      {329, {10, "1230007"}},
      {342, {12, "INV20261"}},
      {357, {3, "2"}},
      {363, {11, "005 012"}},
      {380, {24, "3SPO44721"}},
      {407, {5, "250"}},
      {462, {12, ""}},
      {477, {63, "DESK LAMPS"}},
      {543, {110, "CONS PHONE 4045550000 "}},
      {656, {4, ""}},
      {710, {63, ""}},
      {777, {28, ""}},
      {808, {28, ""}},
      {839, {28, ""}},
      {895, {9, ""}},
      {922, {25, "1Z4A7E2W0312345677"}},
  };
  for (const auto &[pos, field] : defaults) {
    // An edit changes the text, but the width still comes from the defaults. The edit's own width
    // only tells a counted edit from a raw one, and a counted edit at a position not listed above
    // has no effect.
    const auto edit = edits.find(pos);
    counted(pos, field.first, edit != edits.end() ? edit->second.second : field.second);
  }
  put(151, "022");
  put(154, Pad("NEW YORK", 20) + "NY");
  put(281, "022");
  put(284, Pad("ATLANTA", 20) + "GA");
  put(318, "008");
  put(321, "12 14 26");
  put(415, "000");
  put(663, "000");
  put(870, "022");
  put(907, "2050937RFI");
  // Raw edits go in last so that they win over the counts and fixed columns. A raw "9" at 357
  // first makes the field "0019" and then "9019", a count of 901 for a field three wide.
  for (const auto &[pos, edit] : edits)
    if (edit.first == 0)
      put(pos, edit.second); // a raw overwrite
  return r;
}

TEST(HostTracer, AcceptsAWellFormedRecordAndFlagsEachFault) {
  EXPECT_EQ(Demo().TracerReply(TracerRecord()), std::string(44, '0'));
  struct Case {
    std::size_t pos;
    std::size_t width; // 0: raw overwrite at pos
    std::string text;
    int flag;
  };
  // Each edit breaks one rule of the accepted record, and flag is the zero-based place of the '1'
  // in the answer. Position 28 appears twice because an unknown shipper number and a malformed one
  // raise different flags.
  const Case cases[] = {
      {27, 0, "X", 1},       {28, 10, "NOFILE", 2},
      {306, 9, "00000", 4},  {28, 10, "4X2", 5},
      {41, 14, "555 12", 6}, {219, 28, "", 13},
      {154, 0, "1234", 10},  {306, 9, "303", 16},
      {321, 0, "13", 17},    {357, 3, "", 20},
      {363, 11, "5 12", 21}, {907, 0, "D", 22},
      {477, 63, "", 27},     {415, 0, "001", 25},
      {776, 0, "Y", 37},     {922, 25, "1Z4A7E2W0312345678", 43},
      {357, 0, "9", 20},
  };
  for (const Case &c : cases) {
    const std::string answer = Demo().TracerReply(TracerRecord({{c.pos, {c.width, c.text}}}));
    ASSERT_EQ(answer.size(), 44u);
    // Comparing all 44 characters also proves that a single fault raises no second flag.
    std::string expected(44, '0');
    expected[static_cast<std::size_t>(c.flag)] = '1';
    EXPECT_EQ(answer, expected) << "at " << c.pos << " '" << c.text << "'";
  }
  // One character short of 950 is enough to raise the first flag.
  EXPECT_EQ(Demo().TracerReply(TracerRecord().substr(0, 949))[0], '1');
}

TEST(HostTracer, CentreDownAnswersThrees) {
  // A copy, because Demo() is shared and const; the other tests must not see the centre as down.
  HostData data = Demo();
  data.SetCenterDown(true);
  EXPECT_EQ(data.TracerReply(TracerRecord()).substr(0, 5), "33333");
}

TEST(HostDemoData, BadDataFilesAreRefused) {
  QString error;
  EXPECT_FALSE(HostData::FromJson("not json", &error).has_value());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(HostData::FromJson(R"({"packages":[{"status":"X"}]})", &error).has_value());
  EXPECT_FALSE(HostData::Load("/nonexistent/demo.json", &error).has_value());
  // An empty object is valid data. The fallback in Demo() depends on this.
  EXPECT_TRUE(HostData::FromJson("{}", &error).has_value());
}

} // namespace
