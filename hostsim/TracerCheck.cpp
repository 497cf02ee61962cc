// The host's check of a tracer record: every column of the 950-character record
// is tested and each kind of fault raises its flag in the 44-flag answer.

#include "hostsim/HostData.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hostsim {

namespace {

constexpr std::size_t kTracerLength = 950;
constexpr std::size_t kFlagCount = 44;

// Letters also admits blanks and full stops. Phone asks for at least ten digits among whatever
// other characters there are.
enum class Kind { Any, Letters, Numbers, Phone };

// Positions count from 0 and the text starts three columns after pos. The first rule thus reads
// its length from 28 to 30 and its text from 31 to 40.
struct TextRule {
  std::size_t pos;   // where the three-digit length stands
  std::size_t width; // columns of the text
  bool required;
  std::size_t minimum; // least length once filled
  Kind kind;
  int flag;
};

// Column, width, rule and flag of every length-prefixed text; the rules follow
// what the entry form demands of its fields.
constexpr TextRule kTextRules[] = {
    {28, 10, true, 6, Kind::Any, 5},      {41, 14, false, 10, Kind::Phone, 6},
    {58, 28, true, 2, Kind::Any, 7},      {89, 28, true, 2, Kind::Any, 8},
    {120, 28, false, 2, Kind::Any, 9},    {176, 9, true, 5, Kind::Any, 11},
    {188, 28, false, 2, Kind::Any, 12},   {219, 28, true, 2, Kind::Any, 13},
    {250, 28, false, 2, Kind::Any, 14},   {306, 9, true, 5, Kind::Any, 16},
    {329, 10, true, 1, Kind::Any, 18},    {342, 12, true, 1, Kind::Any, 19},
    {357, 3, true, 1, Kind::Numbers, 20}, {380, 24, false, 1, Kind::Any, 23},
    {407, 5, true, 1, Kind::Numbers, 24}, {462, 12, false, 1, Kind::Any, 26},
    {477, 63, true, 3, Kind::Any, 27},    {543, 110, false, 1, Kind::Any, 28},
    {656, 4, false, 1, Kind::Any, 34},    {710, 63, false, 1, Kind::Any, 36},
    {777, 28, false, 2, Kind::Any, 38},   {808, 28, false, 2, Kind::Any, 39},
    {839, 28, false, 2, Kind::Any, 40},   {895, 9, false, 5, Kind::Any, 42},
    {922, 25, false, 11, Kind::Any, 43},
};

// City and state blocks: "022", 20 columns of city, 2 of state.
struct CityRule {
  std::size_t pos;
  bool required;
  int flag;
};
constexpr CityRule kCityRules[] = {{151, true, 10}, {281, true, 15}, {870, false, 41}};

// An empty view counts as blank, so a text that fills its field leaves a valid tail.
bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Letters and Numbers are judged character by character, Phone by its digit count: "(555)
// 123-4567" passes with exactly ten.
bool FitsKind(std::string_view s, Kind kind) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (kind) {
    case Kind::Letters:
      if (!std::isalpha(u) && c != ' ' && c != '.')
        return false;
      break;
    case Kind::Numbers:
      if (!std::isdigit(u))
        return false;
      break;
    case Kind::Phone:
    case Kind::Any:
      break;
    }
  }
  if (kind == Kind::Phone)
    return std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 10;
  return true;
}

// The length digits, or -1 when they are not three digits.
int LengthAt(std::string_view r, std::size_t pos) {
  // Leading zeros are needed: "007" gives 7, while "7" padded with blanks gives -1. The caller
  // must make sure that three columns exist at pos.
  int value = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = r[pos + i];
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The number must start in the first column and may be followed by a blank: "7 " and "07" both
// give 7, but " 7" fails because no digits stand before the blank.
bool NumberInRange(std::string_view twoColumns, int low, int high) {
  const std::string_view digits = twoColumns.substr(0, twoColumns.find(' '));
  if (digits.empty() || !Blank(twoColumns.substr(digits.size())))
    return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

} // namespace

// Each check raises its own flag and the rest still run, so one reply can report several faults.
// Only a center that is down, or a wrong length or heading, ends the check early.
std::string HostData::TracerReply(std::string_view r) const {
  if (tracer_.centerDown)
    return std::string(kFlagCount, '3');
  std::array<char, kFlagCount> flags;
  flags.fill('0');
  auto raise = [&](int i) { flags[static_cast<std::size_t>(i)] = '1'; };
  // The length is tested first because every fixed column read below relies on it.
  if (r.size() != kTracerLength || r.substr(0, 7) != "DI62VL2") {
    raise(0);
    return std::string(flags.begin(), flags.end());
  }
  const char type = r[27];
  if (type != 'T' && type != 'A' && type != 'S' && type != 'V')
    raise(1);
  for (const TextRule &rule : kTextRules) {
    const int length = LengthAt(r, rule.pos);
    const std::string_view columns = r.substr(rule.pos + 3, rule.width);
    // Skipping the rest matters: a length of -1 cast to an unsigned size would make the substr
    // calls below throw.
    if (length < 0 || static_cast<std::size_t>(length) > rule.width) {
      raise(rule.flag);
      continue;
    }
    const std::string_view text = columns.substr(0, static_cast<std::size_t>(length));
    const bool empty = length == 0 || Blank(text);
    // Columns beyond the stated length must be blank, and a filled text must reach its minimum.
    // For the first rule, "006" with "ABC123" and four blanks passes, but "005" with "ABC12"
    // raises flag 5. An optional field may be left empty.
    if (!Blank(columns.substr(static_cast<std::size_t>(length))) || (empty && rule.required) ||
        (!empty && (static_cast<std::size_t>(length) < rule.minimum || !FitsKind(text, rule.kind))))
      raise(rule.flag);
  }
  for (const CityRule &rule : kCityRules) {
    const std::string_view city = r.substr(rule.pos + 3, 20);
    const std::string_view state = r.substr(rule.pos + 23, 2);
    // City and state count as empty only together; filling one without the other raises the flag,
    // even where the block is optional.
    const bool empty = Blank(city) && Blank(state);
    if (r.substr(rule.pos, 3) != "022" || (empty && rule.required) ||
        (!empty && (Blank(city) || !FitsKind(city, Kind::Letters) ||
                    !std::isalpha(static_cast<unsigned char>(state[0])) ||
                    !std::isalpha(static_cast<unsigned char>(state[1])))))
      raise(rule.flag);
  }
  // Shipper on file: with a list given, well-formed numbers outside it fail the file check.
  const int shipperLength = LengthAt(r, 28);
  // Flag 5 still at '0' means the first text rule accepted this length as 6 to 10, so the cast and
  // the cut below stay in range. A number already faulted there isn't looked up.
  if (flags[5] == '0' && !tracer_.shippersOnFile.empty()) {
    const std::string shipper(r.substr(31, static_cast<std::size_t>(shipperLength)));
    if (std::find(tracer_.shippersOnFile.begin(), tracer_.shippersOnFile.end(), shipper) ==
        tracer_.shippersOnFile.end())
      raise(2);
  }
  // A destination ZIP code of zeros is no place the carrier serves.
  if (r.substr(309, 5) == "00000")
    raise(4);
  // The eight columns hold month, day and year with blanks between, such as "03 14 95".
  // NumberInRange would accept a one-digit year with a trailing blank, so the last test insists on
  // both year columns.
  if (r.substr(318, 3) != "008" || !NumberInRange(r.substr(321, 2), 1, 12) || r[323] != ' ' ||
      !NumberInRange(r.substr(324, 2), 1, 31) || r[326] != ' ' ||
      !NumberInRange(r.substr(327, 2), 0, 99) || r.substr(327, 2).find(' ') != std::string::npos)
    raise(17);
  // Weights: up to three groups of three digits separated by one blank.
  {
    const int length = LengthAt(r, 363);
    const std::string_view columns = r.substr(366, 11);
    bool ok = length >= 0 && length <= 11 &&
              Blank(columns.substr(static_cast<std::size_t>(std::clamp(length, 0, 11))));
    if (ok && length > 0) {
      const std::string_view text = columns.substr(0, static_cast<std::size_t>(length));
      // One, two or three groups take 3, 7 or 11 columns, which puts the separators at indexes 3
      // and 7, where i % 4 is 3. "100 250" with length 007 passes, and so does an empty field with
      // length 000.
      ok = (length == 3 || length == 7 || length == 11);
      for (std::size_t i = 0; ok && i < text.size(); ++i)
        ok = (i % 4 == 3) ? text[i] == ' ' : (text[i] >= '0' && text[i] <= '9');
    }
    if (!ok)
      raise(21);
  }
  // These filler columns lie between checked fields. They share flag 0 with a bad heading, but
  // here the other flags are kept.
  if (!Blank(r.substr(16, 11)) || !Blank(r.substr(377, 3)) || !Blank(r.substr(917, 5)))
    raise(0);
  // This field must stay unused: zero length and blank columns. The one at 663 follows the same
  // rule.
  if (r.substr(415, 3) != "000" || !Blank(r.substr(418, 44)))
    raise(25);
  if (r.substr(663, 3) != "000" || !Blank(r.substr(666, 44)))
    raise(35);
  // Looks at the text columns only, leaving out the length digits, since the city block carries
  // its "022" even when empty.
  const bool anyReturn = !Blank(r.substr(780, 28)) || !Blank(r.substr(811, 28)) ||
                         !Blank(r.substr(842, 28)) || !Blank(r.substr(873, 22)) ||
                         !Blank(r.substr(898, 9));
  // The mark must be 'Y' exactly when some return field is filled and blank otherwise; any other
  // character raises the flag.
  if ((r[776] == 'Y') != anyReturn || (r[776] != 'Y' && r[776] != ' '))
    raise(37);
  // The request key: hour as one hexadecimal digit 0..C, minutes, seconds and
  // hundredths, then "RFI".
  {
    // "C304512RFI" passes as hour C, 30 minutes, 45 seconds and 12 hundredths.
    const std::string_view key = r.substr(907, 10);
    const char hour = key[0];
    bool ok = (hour >= '0' && hour <= '9') || (hour >= 'A' && hour <= 'C');
    for (std::size_t i = 1; ok && i < 7; ++i)
      ok = key[i] >= '0' && key[i] <= '9';
    // Limiting the tens digits to 5 keeps minutes and seconds below 60.
    ok = ok && key.substr(7) == "RFI" && key[1] <= '5' && key[3] <= '5';
    if (!ok)
      raise(22);
  }
  {
    const int length = LengthAt(r, 922);
    // Adds the number's own validity test to the text rule that shares flag 43. The length is
    // checked again because that rule may have failed it, and 0 is skipped because the field is
    // optional.
    if (length > 0 && length <= 25 &&
        !IsValidTrackingNumber(r.substr(925, static_cast<std::size_t>(length))))
      raise(43);
  }
  return std::string(flags.begin(), flags.end());
}

} // namespace hostsim
