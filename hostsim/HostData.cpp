/*
 * Parses the demo JSON into in-memory tables and builds reply bodies from them. FromJson fills the
 * tables; Answer then splits a request body into record code and record, checks the layout,
 * uppercases the search keys and passes them to the reply builder for that code, where the first
 * matching entry wins. Tracking rows and fixed fields are cut and padded to set widths, so columns
 * hold whatever the data contains, while an encoded signature is appended as it is, after the
 * text. A malformed request gets status 999, but a number that is not on file is an ordinary
 * status 0 reply with its own wording.
 */
#include "hostsim/HostData.h"

#include "hostsim/FaxEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace hostsim {

namespace {

// A missing key or a value that is not a JSON string gives an empty string, without an error.
// Numbers such as ZIP codes must therefore be quoted in the data set.
std::string Str(const QJsonObject &o, const char *key) {
  return o.value(QLatin1String(key)).toString().toStdString();
}

// A missing key gives an empty list; an entry that is not a string stays in place as an empty one.
std::vector<std::string> StrList(const QJsonObject &o, const char *key) {
  std::vector<std::string> out;
  for (const QJsonValue &v : o.value(QLatin1String(key)).toArray())
    out.push_back(v.toString().toStdString());
  return out;
}

// Reply text never holds a "$" outside the signature, a "|" (the client's record
// end) or anything the client would blank out.
std::string Clean(std::string_view text) {
  // Characters are replaced one for one, so the length never changes. Text from the JSON is UTF-8,
  // so an accented letter of two bytes becomes two blanks.
  std::string out(text);
  for (char &c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == '$' || c == '|')
      c = ' ';
  }
  return out;
}

// Cuts first, then cleans, then fills with blanks: the result is exactly width bytes long, and an
// empty text gives a blank field.
std::string Fit(std::string_view text, std::size_t width) {
  std::string out = Clean(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ')
    ++begin;
  return TrimRight(text.substr(begin));
}

// The characters at [pos, pos + count), clipped to the record.
std::string_view Slice(std::string_view record, std::size_t pos, std::size_t count) {
  // substr throws when pos lies beyond the end, so a short record has to be caught here and read
  // as an empty field.
  if (pos >= record.size())
    return {};
  return record.substr(pos, std::min(count, record.size() - pos));
}

// A decimal field of exactly `digits` digits, or -1.
int Number(std::string_view record, std::size_t pos, std::size_t digits) {
  const std::string_view s = Slice(record, pos, digits);
  // A field cut off by the end of the record counts as bad, not as a smaller number: "7" read as
  // two digits gives -1.
  if (s.size() != digits)
    return -1;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A length-prefixed text: two digits at pos, then that many characters (at most
// width) from pos + 2. Nothing when the length is not digits.
std::optional<std::string> Counted(std::string_view record, std::size_t pos, std::size_t width) {
  // Only the length is strict. The text is clipped at the end of the record, so "05AB" gives "AB",
  // and length 00 gives an empty string, which callers must tell apart from nullopt.
  const int length = Number(record, pos, 2);
  if (length < 0 || static_cast<std::size_t>(length) > width)
    return std::nullopt;
  return std::string(Slice(record, pos + 2, static_cast<std::size_t>(length)));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives 0 to 9 for negative input too: -3 becomes 7. In the check digit formulas it also turns a
// difference of 10 into 0.
int Mod10(int v) {
  return ((v % 10) + 10) % 10;
}

bool CheckBody(const char *body) {
  int sum = 0;
  for (int i = 0; i < 15; ++i) {
    const char c = body[i];
    int digit;
    if (IsDigit(c))
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = (c - 63) % 10;
    else
      return false;
    // Every second character counts double, and the product is added whole: a 7 at index 1 adds
    // 14, not 1 + 4.
    sum += i % 2 == 0 ? digit : 2 * digit;
  }
  // The check digit brings the sum up to a multiple of ten: a sum of 43 needs '7', and a sum of 40
  // needs '0'.
  return body[15] == static_cast<char>('0' + Mod10(10 - Mod10(sum)));
}

constexpr int kSignatureWidth = 400;
constexpr int kSignatureHeight = 120;

// Output is cut at 511 characters. Arguments go straight to snprintf, so strings must be passed as
// c_str() and each type must match its conversion in the pattern.
std::string Format(const char *pattern, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

} // namespace

bool IsValidTrackingNumber(std::string_view n) {
  // Lower-case letters fail here, so callers uppercase the number first, as Answer does.
  for (char c : n)
    if (!IsDigit(c) && !(c >= 'A' && c <= 'Z'))
      return false;
  char body[16];
  switch (n.size()) {
  case 11: {
    // Positions count from 1. Letters are not excluded in this form; they enter the sum as their
    // code minus 48.
    auto v = [&](int position) { return static_cast<unsigned char>(n[position - 1]) - 48; };
    // Position 1 is left out of the sum. If positions 2 to 10 hold 123456789, the total is 2 * (2
    // + 4 + 6 + 8) + (1 + 3 + 5 + 7 + 9) = 65, so position 11 must be '5'.
    const int total = 2 * (v(3) + v(5) + v(7) + v(9)) + v(2) + v(4) + v(6) + v(8) + v(10);
    return n[10] == static_cast<char>('0' + Mod10(10 - Mod10(total)));
  }
  case 18:
    // The first two characters are not covered by the check digit; the other 16 are the body.
    std::copy_n(n.begin() + 2, 16, body);
    return CheckBody(body);
  case 21:
    // The checked body is in two pieces, indexes 3 to 8 and 11 to 20, which together make 16
    // characters. The first three characters and indexes 9 and 10 are not checked.
    std::copy_n(n.begin() + 3, 6, body);
    std::copy_n(n.begin() + 11, 10, body + 6);
    return CheckBody(body);
  default:
    return false;
  }
}

std::string TrackingRow(std::string_view text, char kind) {
  // Each row is 79 bytes with no line end, so row boundaries depend on this fixed length alone.
  return std::string(1, kind) + Fit(text, 78);
}

QString HostData::DefaultPath() {
  // Compiled in, so the program runs from anywhere; --data names an edited copy.
  return QStringLiteral(":/hostsim/demo.json");
}

std::optional<HostData> HostData::Load(const QString &path, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  return FromJson(file.readAll(), error);
}

std::optional<HostData> HostData::FromJson(const QByteArray &json, QString *error) {
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  // Covers both text that does not parse and valid JSON whose top level is something else, such as
  // an array. The error pointer may be null throughout.
  if (!doc.isObject()) {
    if (error)
      *error = QStringLiteral("demo data is not a JSON object: %1").arg(parseError.errorString());
    return std::nullopt;
  }
  const QJsonObject root = doc.object();
  HostData data;
  for (const QJsonValue &v : root.value(QLatin1String("packages")).toArray()) {
    const QJsonObject o = v.toObject();
    Package p;
    // Search keys are stored in upper case because Answer uppercases the request's text and the
    // lookups compare exactly.
    p.tracking = Upper(Str(o, "tracking"));
    p.shipper = Str(o, "shipper");
    p.reference = Upper(Str(o, "reference"));
    p.service = Str(o, "service");
    p.weight = Str(o, "weight");
    p.shipped = Str(o, "shipped");
    p.status = Str(o, "status");
    p.deliveredTo = Str(o, "deliveredTo");
    p.originZip = Str(o, "originZip");
    p.destinationZip = Str(o, "destinationZip");
    p.signedBy = Str(o, "signedBy");
    p.signatureZeroAsColon = o.value(QLatin1String("signatureZeroAsColon")).toBool();
    for (const QJsonValue &e : o.value(QLatin1String("events")).toArray()) {
      // Reading past the end of a QJsonArray gives an undefined value, so a short event row leaves
      // its last fields empty.
      const QJsonArray a = e.toArray();
      p.events.push_back({a.at(0).toString().toStdString(), a.at(1).toString().toStdString(),
                          a.at(2).toString().toStdString(), a.at(3).toString().toStdString()});
    }
    // The presence of the key matters, not its content: an empty "pod" object is still stored, and
    // PodReply then sends its blank fields in place of the NODL default.
    if (o.contains(QLatin1String("pod"))) {
      const QJsonObject d = o.value(QLatin1String("pod")).toObject();
      PodFields pod;
      pod.statusCode = Str(d, "status");
      pod.originationDate = Str(d, "originationDate");
      pod.deliveryDate = Str(d, "deliveryDate");
      pod.deliveryTime = Str(d, "deliveryTime");
      pod.receivedBy = Str(d, "receivedBy");
      pod.serviceCode = Str(d, "serviceCode");
      pod.address = Str(d, "address");
      pod.city = Str(d, "city");
      pod.state = Str(d, "state");
      pod.zip = Str(d, "zip");
      pod.shipperName = Str(d, "shipperName");
      p.pod = pod;
    }
    // One package without a tracking number rejects the whole data set, so a caller never gets a
    // partly loaded one.
    if (p.tracking.empty()) {
      if (error)
        *error = QStringLiteral("a package in the demo data has no tracking number");
      return std::nullopt;
    }
    data.packages_.push_back(std::move(p));
  }
  for (const QJsonValue &v : root.value(QLatin1String("controlNumbers")).toArray()) {
    const QJsonObject o = v.toObject();
    ControlNumber c;
    c.number = Upper(Str(o, "number"));
    c.error = Str(o, "error");
    c.signedBy = Str(o, "signedBy");
    for (const QJsonValue &r : o.value(QLatin1String("rows")).toArray()) {
      const QJsonArray a = r.toArray();
      c.rows.push_back({a.at(0).toString().toStdString(), a.at(1).toString().toStdString(),
                        a.at(2).toString().toStdString(), a.at(3).toString().toStdString(),
                        a.at(4).toString().toStdString()});
    }
    data.controlNumbers_.push_back(std::move(c));
  }
  for (const QJsonValue &v : root.value(QLatin1String("shipments")).toArray()) {
    const QJsonObject o = v.toObject();
    Shipment s;
    s.shipper = Upper(Str(o, "shipper"));
    s.byTracking = Upper(Str(o, "tracking"));
    s.byReference = Upper(Str(o, "reference"));
    s.byPickup = Upper(Str(o, "pickup"));
    s.summary = StrList(o, "summary");
    s.packages = StrList(o, "packages");
    data.shipments_.push_back(std::move(s));
  }
  const QJsonObject transit = root.value(QLatin1String("transit")).toObject();
  // File order is kept and TransitReply takes the first match, so an entry with "*" must come
  // after the specific ones it would otherwise hide.
  for (const QJsonValue &v : transit.value(QLatin1String("answers")).toArray()) {
    const QJsonObject o = v.toObject();
    data.transitAnswers_.push_back(
        {Upper(Str(o, "origin")), Upper(Str(o, "destination")), Str(o, "reply")});
  }
  const QJsonObject zips = transit.value(QLatin1String("shipperZips")).toObject();
  for (auto it = zips.begin(); it != zips.end(); ++it)
    data.shipperZips_[Upper(it.key().toStdString())] = it.value().toString().toStdString();
  const QJsonObject tracer = root.value(QLatin1String("tracer")).toObject();
  data.tracer_.centerDown = tracer.value(QLatin1String("centerDown")).toBool();
  data.tracer_.shippersOnFile = StrList(tracer, "shippersOnFile");
  return data;
}

// Returns the first match, so a later duplicate is never reached. The pointer refers into
// packages_ and is valid only while that vector is unchanged.
const Package *HostData::FindPackage(std::string_view tracking) const {
  for (const Package &p : packages_)
    if (p.tracking == tracking)
      return &p;
  return nullptr;
}

std::string HostData::SignatureFor(const std::string &name, bool zeroAsColon) const {
  // An unsigned package adds no signature section at all, not an empty one.
  if (name.empty())
    return {};
  const Bitmap image = DrawSignature(name, kSignatureWidth, kSignatureHeight);
  return SignatureSection("IMG001", EncodeModifiedHuffman(image), zeroAsColon);
}

HostAnswer HostData::Answer(std::string_view body) const {
  if (body.size() < 10)
    return {999, "INVALID REQUEST - RECORD TOO SHORT"};
  // The code is blank-filled to 10 characters, so "PT22" arrives with six blanks that must go
  // before the comparisons below.
  const std::string code = Trim(body.substr(0, 10));
  const std::string_view record = body.substr(10);
  auto invalid = [&](const char *what) {
    return HostAnswer{999, Format("INVALID %s REQUEST - %s", code.c_str(), what)};
  };
  if (code == "PT22" || code == "PT24") {
    // The record repeats the code at 0 to 3. Two counted fields follow at 4 and 16, each with two
    // length digits and up to 10 characters, then the inquiry kind at 28 and the counted number at
    // 29. A size of 31 guarantees the fixed part up to the last length; the number itself may be
    // empty.
    if (record.size() < 31 || record.substr(0, 4) != code)
      return invalid("BAD RECORD FORMAT");
    // Checked for form only; the reference inquiry takes its shipper from the field at 16.
    const auto shipper = Counted(record, 4, 10);
    const auto number = Counted(record, 29, 40);
    if (!shipper || !number)
      return invalid("BAD FIELD LENGTH");
    const char kind = record[28];
    if (code == "PT24") {
      if (kind != 'T')
        return invalid("BAD INQUIRY KIND");
      return {0, PodReply(Upper(*number))};
    }
    if (kind == 'T')
      return {0, TrackingReply(Upper(*number))};
    if (kind == 'R') {
      // Read only for kind R, so a tracking inquiry may leave this field blank.
      const auto runShipper = Counted(record, 16, 10);
      if (!runShipper)
        return invalid("BAD FIELD LENGTH");
      return {0, ReferenceReply(Upper(*runShipper), Upper(*number))};
    }
    return invalid("BAD INQUIRY KIND");
  }
  if (code == "PT37") {
    if (record.size() < 31 || record.substr(0, 4) != code)
      return invalid("BAD RECORD FORMAT");
    // Same layout as PT22, but the shipper used for the search is the field at 16, and the one at
    // 4 is not looked at.
    const auto shipper = Counted(record, 16, 10);
    const auto key = Counted(record, 29, 40);
    const char kind = record[28];
    if (!shipper || !key)
      return invalid("BAD FIELD LENGTH");
    if (kind != 'T' && kind != 'R' && kind != 'P')
      return invalid("BAD INQUIRY KIND");
    return {0, ShipmentReply(Upper(*shipper), kind, Upper(*key))};
  }
  if (code == "DC31") {
    constexpr std::string_view kTail = "055025    ";
    // The smallest record is the code plus the ten-character tail, 14 in all.
    if (record.size() < 4 + kTail.size() || record.substr(0, 4) != code)
      return invalid("BAD RECORD FORMAT");
    std::string_view number = record.substr(4);
    // The number has no length prefix; it is whatever stands between the code and the tail.
    // "DC31", "12345" and the tail give "12345". A record without the tail is taken whole.
    if (number.size() >= kTail.size() && number.substr(number.size() - kTail.size()) == kTail)
      number.remove_suffix(kTail.size());
    return {0, DeliveryReply(Upper(Trim(number)))};
  }
  if (code == "PT20") {
    // The size test must come first, since it makes the reads at 18 and 19 valid. The destination
    // kind is at 5 with its counted text at 6; after the 'O' at 18 come the origin kind at 19 and
    // its counted text at 20.
    if (record.size() < 24 || record.substr(0, 5) != "PT20D" || record[18] != 'O')
      return invalid("BAD RECORD FORMAT");
    const auto destination = Counted(record, 6, 10);
    const auto origin = Counted(record, 20, 40);
    if (!destination || !origin)
      return invalid("BAD FIELD LENGTH");
    // The record holds the destination first, while TransitReply takes the origin first.
    return {0, TransitReply(record[19], Upper(*origin), record[5], Upper(*destination))};
  }
  if (code == "DI62")
    return {0, TracerReply(record)};
  // The code comes from the client, so it is cleaned before it is sent back.
  return {999, Format("INVALID REQUEST CODE %s", Clean(code).c_str())};
}

std::string HostData::TrackingReply(std::string_view tracking) const {
  std::string out;
  const Package *p = FindPackage(tracking);
  if (!p) {
    // Clean also turns a NUL into a blank, which would otherwise end the %s early. Rows of kind
    // '1' carry headings and package details, rows of kind '2' the results.
    out += TrackingRow(Format("TRACKING NUMBER : %s", Clean(tracking).c_str()), '1');
    if (!IsValidTrackingNumber(tracking))
      out += TrackingRow("STATUS : INVALID TRACKING NUMBER - PLEASE CHECK THE NUMBER", '2');
    else
      out += TrackingRow("STATUS : NO INFORMATION AVAILABLE FOR THIS TRACKING NUMBER", '2');
    out += TrackingRow("PLEASE VERIFY THE NUMBER OR CALL CUSTOMER SERVICE FOR ASSISTANCE.", '2');
    return out;
  }
  out += TrackingRow(
      Format("TRACKING NUMBER : %-22s STATUS : %s", p->tracking.c_str(), p->status.c_str()), '1');
  out += TrackingRow(Format("SERVICE : %-21s WEIGHT : %-11s SHIPPED : %s", p->service.c_str(),
                            p->weight.c_str(), p->shipped.c_str()),
                     '1');
  if (!p->deliveredTo.empty() || !p->signedBy.empty())
    out += TrackingRow(
        Format("DELIVERED TO : %-30s SIGNED BY : %s", p->deliveredTo.c_str(), p->signedBy.c_str()),
        '1');
  if (!p->reference.empty())
    out += TrackingRow(Format("REFERENCE NUMBER : %s", p->reference.c_str()), '1');
  out += TrackingRow("", '1');
  out += TrackingRow("DATE      TIME   LOCATION                      ACTIVITY", '1');
  // The precisions cut long fields so that columns cannot shift: 8 + 2 + 5 + 2 + 28 + 2 puts the
  // activity at column 47, under its heading, with 31 characters left before the row is cut.
  for (const TrackingEvent &e : p->events)
    out += TrackingRow(Format("%-8.8s  %-5.5s  %-28.28s  %s", e.date.c_str(), e.time.c_str(),
                              e.location.c_str(), e.activity.c_str()),
                       '2');
  // Must stay last and outside TrackingRow, whose cleaning and cutting would destroy the encoded
  // image.
  out += SignatureFor(p->signedBy, p->signatureZeroAsColon);
  return out;
}

std::string HostData::ReferenceReply(std::string_view shipper, std::string_view reference) const {
  std::string out;
  out += TrackingRow(Format("REFERENCE NUMBER : %-26s SHIPPER NUMBER : %s",
                            Clean(reference).c_str(), Clean(shipper).c_str()),
                     '1');
  int found = 0;
  for (const Package &p : packages_) {
    // A package with no shipper in the data set matches every shipper number; otherwise both must
    // agree.
    if (p.reference != reference || (!p.shipper.empty() && p.shipper != shipper))
      continue;
    // The column headings go out only before the first match, so a search without results shows
    // just the message.
    if (found++ == 0) {
      out += TrackingRow("", '1');
      out += TrackingRow("TRACKING NUMBER         STATUS                 LAST ACTIVITY", '1');
    }
    // The front event is taken as the latest, so the data set must list events newest first.
    const std::string last =
        p.events.empty() ? std::string() : p.events.front().date + " " + p.events.front().location;
    out += TrackingRow(
        Format("%-22s  %-21.21s  %s", p.tracking.c_str(), p.status.c_str(), last.c_str()), '2');
  }
  if (found == 0)
    out += TrackingRow("NO PACKAGES FOUND FOR THIS REFERENCE NUMBER AND SHIPPER NUMBER.", '2');
  return out;
}

std::string HostData::ShipmentReply(std::string_view shipper, char kind,
                                    std::string_view key) const {
  for (const Shipment &s : shipments_) {
    // Any kind other than T or R selects the pickup key; Answer lets only T, R and P through.
    const std::string &wanted = kind == 'T'   ? s.byTracking
                                : kind == 'R' ? s.byReference
                                              : s.byPickup;
    // The empty test keeps a shipment that lacks this kind of key from matching a request with an
    // empty key.
    if (wanted.empty() || wanted != key || s.shipper != shipper)
      continue;
    std::string out;
    for (const std::string &line : s.summary)
      out += TrackingRow(line, '1');
    out += TrackingRow("", '1');
    out += TrackingRow("PACKAGE                 STATUS                 DATE      LOCATION", '1');
    for (const std::string &tracking : s.packages) {
      // A shipment may list numbers that are not among the packages; they show as "IN TRANSIT"
      // with no date or location.
      const Package *p = FindPackage(tracking);
      const std::string status = p ? p->status : "IN TRANSIT";
      const std::string date = p && !p->events.empty() ? p->events.front().date : "";
      const std::string where = p && !p->events.empty() ? p->events.front().location : "";
      out += TrackingRow(Format("%-22s  %-21.21s  %-8.8s  %s", tracking.c_str(), status.c_str(),
                                date.c_str(), where.c_str()),
                         '2');
    }
    return out;
  }
  const char *what = kind == 'T' ? "TRACKING" : kind == 'R' ? "REFERENCE" : "PICKUP RECORD";
  return TrackingRow(Format("SHIPPER NUMBER : %s   %s NUMBER : %s", Clean(shipper).c_str(), what,
                            Clean(key).c_str()),
                     '1') +
         TrackingRow("NO SHIPMENT FOUND FOR THIS NUMBER AND SHIPPER NUMBER.", '2');
}

std::string HostData::DeliveryReply(std::string_view controlNumber) const {
  for (const ControlNumber &c : controlNumbers_) {
    if (c.number != controlNumber)
      continue;
    // An error takes precedence over any rows. Clean would blank the leading "$", so it is taken
    // off first and put back afterwards; an error stored without one gets it too.
    if (!c.error.empty())
      return Clean(c.error.substr(0, 1) == "$" ? c.error.substr(1) : c.error).insert(0, "$");
    std::string out;
    // Each row is 4 + 1 + 25 + 8 + 16 + 18 = 72 characters, without a kind character or separator
    // between rows.
    for (const DeliveryRow &r : c.rows)
      out += Fit(r.type, 4) + " " + Fit(r.location, 25) + Fit(r.date, 8) + Fit(r.recipient, 16) +
             Fit(r.remarks, 18);
    out += SignatureFor(c.signedBy, false);
    return out;
  }
  return "$N CONTROL NUMBER NOT ON FILE";
}

std::string HostData::TransitReply(char originKind, std::string_view origin, char destinationKind,
                                   std::string_view destination) const {
  // Kind letter and text are joined to match the form in the data set: 'Z' and "30301" give
  // "Z30301". Fixed answers are tried before any check, so they can cover input that would be
  // refused below.
  const std::string originKey = std::string(1, originKind) + std::string(origin);
  const std::string destinationKey = std::string(1, destinationKind) + std::string(destination);
  for (const TransitAnswer &a : transitAnswers_)
    if ((a.origin == originKey || a.origin == "*") &&
        (a.destination == destinationKey || a.destination == "*"))
      return a.reply;
  // Returns nullptr on success with *zip set, or the problem text with *zip untouched.
  auto zipOf = [&](char kind, std::string_view text, std::string *zip) -> const char * {
    if (kind == 'Z') {
      std::string digits;
      for (char c : text)
        if (IsDigit(c))
          digits.push_back(c);
        else if (c != '-' && c != ' ')
          return "INVALID ZIP CODE";
      // Dashes and blanks have been dropped, so "30301-1234" has nine digits and is reduced to
      // "30301".
      if (digits.size() != 5 && digits.size() != 9)
        return "INVALID ZIP CODE";
      *zip = digits.substr(0, 5);
      return nullptr;
    }
    if (kind == 'S') {
      const auto it = shipperZips_.find(std::string(text));
      if (it == shipperZips_.end())
        return "SHIPPER NUMBER NOT ON FILE";
      *zip = it->second;
      return nullptr;
    }
    if (kind == 'T') {
      const Package *p = FindPackage(text);
      if (!p || p->originZip.empty())
        return "TRACKING NUMBER NOT ON FILE";
      *zip = p->originZip;
      return nullptr;
    }
    return "INVALID REQUEST";
  };
  std::string from, to;
  if (const char *problem = zipOf(originKind, origin, &from))
    return Format("$M ORIGIN %s$", problem);
  // A tracking number only names an origin.
  if (destinationKind == 'T')
    return "$M DESTINATION MUST BE A ZIP CODE OR SHIPPER NUMBER$";
  if (const char *problem = zipOf(destinationKind, destination, &to))
    return Format("$M DESTINATION %s$", problem);
  // Zones follow the first digit of the ZIP code; the same sectional centre is next day.
  int days = 1 + std::abs((from[0] - '0') - (to[0] - '0')) / 2;
  if (from.substr(0, 3) == to.substr(0, 3))
    days = 1;
  // Half the difference of the first digits is added to one day: 3 to 9 gives 1 + 6 / 2 = 4, and 0
  // to 9 gives 1 + 9 / 2 = 5 after integer division, which is also the limit.
  days = std::min(days, 5);
  return Format("01GROUND SERVICE FROM ZIP %s TO ZIP %s: %d BUSINESS DAY%s IN TRANSIT. "
                "PACKAGES PICKED UP BY 5 PM ARRIVE BY END OF DAY %d, EXCLUDING WEEKENDS AND "
                "HOLIDAYS.",
                from.c_str(), to.c_str(), days, days == 1 ? "" : "S", days);
}

std::string HostData::PodReply(std::string_view tracking) const {
  const Package *p = FindPackage(tracking);
  PodFields pod;
  if (!p) {
    // This layout has no separate error field, so the message travels in the received-by field,
    // whose 31 characters hold either text whole.
    pod.statusCode = "ERR";
    pod.receivedBy =
        IsValidTrackingNumber(tracking) ? "TRACKING NUMBER NOT ON FILE" : "INVALID TRACKING NUMBER";
  } else if (p->pod) {
    pod = *p->pod;
  } else {
    // A known package without a "pod" object is reported as not delivered, with only the shipping
    // date filled in.
    pod.statusCode = "NODL";
    pod.originationDate = p->shipped;
  }
  std::string out;
  // The reader finds fields by offset alone, so order and widths must not change. They add up to
  // 193 characters; the status code, for example, starts at 30 + 30 + 8 = 68.
  out += Fit(tracking, 30);
  out += Fit(pod.shipperName, 30);
  out += Fit(pod.originationDate, 8);
  out += Fit(pod.statusCode, 4);
  out += Fit(pod.deliveryDate, 8);
  out += Fit(pod.deliveryTime, 5);
  out += Fit(pod.receivedBy, 31);
  // A blank filler that keeps the service code at offset 129.
  out += Fit("", 13);
  out += Fit(pod.serviceCode, 3);
  out += Fit(pod.address, 30);
  out += Fit(pod.city, 20);
  out += Fit(pod.state, 2);
  out += Fit(pod.zip, 9);
  return out;
}

std::string HostData::Summary() const {
  std::string out = "Package tracking (PT22 T, PT24):\n";
  for (const Package &p : packages_) {
    // Builds the real reply, signature included, because its size decides whether the list marks
    // it as long.
    const std::size_t size = TrackingReply(p.tracking).size();
    // The joined strings are temporaries that live until the end of this full statement, so their
    // c_str() pointers stay valid while Format runs.
    out += Format("  %-22s %-19.19s%s%s%s\n", p.tracking.c_str(), p.status.c_str(),
                  p.signedBy.empty() ? "" : ", signed", size > 4000 ? ", long reply (file)" : "",
                  p.pod ? (", letter " + p.pod->statusCode).c_str() : ", letter NODL");
  }
  out += "Delivery confirmation (DC31):\n";
  for (const ControlNumber &c : controlNumbers_)
    out += Format("  %-22s %s\n", c.number.c_str(),
                  !c.error.empty() ? ("error " + c.error).c_str()
                                   : (std::to_string(c.rows.size()) + " row(s)" +
                                      (c.signedBy.empty() ? "" : ", signed"))
                                         .c_str());
  out += "Reference numbers (PT22 R, shipper and reference):\n";
  std::vector<std::string> seen;
  for (const Package &p : packages_)
    if (!p.reference.empty() &&
        std::find(seen.begin(), seen.end(), p.shipper + p.reference) == seen.end()) {
      // Several packages can share one reference, and a single inquiry returns them all, so each
      // shipper and reference pair is listed once.
      seen.push_back(p.shipper + p.reference);
      out += Format("  %-8s %s\n", p.shipper.c_str(), p.reference.c_str());
    }
  out += "Shipments (PT37, shipper: tracking / reference / pickup record key):\n";
  for (const Shipment &s : shipments_)
    out += Format("  %-8s %s / %s / %s, %zu packages%s\n", s.shipper.c_str(), s.byTracking.c_str(),
                  s.byReference.c_str(), s.byPickup.c_str(), s.packages.size(),
                  ShipmentReply(s.shipper, 'T', s.byTracking).size() > 4000 ? ", long reply (file)"
                                                                            : "");
  out += "Time in transit (PT20): any 5- or 9-digit ZIP codes; shipper numbers";
  for (const auto &[shipper, zip] : shipperZips_)
    out += " " + shipper;
  out += "; answers set by the data:\n";
  for (const TransitAnswer &a : transitAnswers_)
    out += Format("  origin %-8s destination %-8s %s\n", a.origin.c_str(), a.destination.c_str(),
                  a.reply.c_str());
  out += "Tracer (DI62): shippers on file";
  for (const std::string &s : tracer_.shippersOnFile)
    out += " " + s;
  out += tracer_.centerDown ? "; the centre is down\n" : "\n";
  return out;
}

} // namespace hostsim
