/*
 * Tests package numbers by recomputing the check digit and comparing it with the last character.
 * The length alone decides which characters are weighed: 11 has its own formula, while 18 and 21
 * are both brought down to one 16-character body. TrackingNumberProblem runs the same test and
 * looks for a reason only after it fails.
 */
#include "inquiries/TrackingNumber.h"

#include <array>

namespace {

int Mod10(int value) {
  // The second step keeps the result in 0 to 9 for a negative value, which characters below '0'
  // can produce in the short form.
  return ((value % 10) + 10) % 10;
}

char CheckDigitFor(int total) {
  // A total of 68 gives '2'; a total of 70 gives 10 - 0 = 10, which the outer Mod10 brings back to
  // '0'.
  return static_cast<char>('0' + Mod10(10 - Mod10(total)));
}

// Eleven characters: the first is not examined, the tenth digits weigh 2 at odd places.
bool IsValidShortNumber(QByteArrayView n) {
  auto v = [&](int position) { return static_cast<unsigned char>(n[position - 1]) - 48; };
  // For "12345678902" this is 2 * (3 + 5 + 7 + 9) + 2 + 4 + 6 + 8 + 0 = 68, so the check digit is
  // '2' and the number passes.
  const int total = 2 * (v(3) + v(5) + v(7) + v(9)) + v(2) + v(4) + v(6) + v(8) + v(10);
  return n[10] == CheckDigitFor(total);
}

// Sixteen body characters; letters count as (code - 63) mod 10, the last one is the check.
bool IsValidBody(const std::array<char, 16> &body) {
  int sum = 0;
  for (int i = 0; i < 15; ++i) {
    const char c = body[static_cast<size_t>(i)];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = (c - 63) % 10;
    else
      return false;
    sum += (i % 2 == 0) ? digit : 2 * digit;
  }
  return body[15] == CheckDigitFor(sum);
}

} // namespace

bool IsValidTrackingNumber(QByteArrayView n) {
  std::array<char, 16> body{};
  switch (n.size()) {
  case 11:
    return IsValidShortNumber(n);
  case 18:
    for (int i = 0; i < 16; ++i)
      body[static_cast<size_t>(i)] = n[2 + i];
    return IsValidBody(body);
  case 21:
    // Of 21 characters, indexes 3 to 8 and 11 to 20 form the body; the first three and those at 9
    // and 10 are not examined.
    for (int i = 0; i < 6; ++i)
      body[static_cast<size_t>(i)] = n[3 + i];
    for (int i = 0; i < 10; ++i)
      body[static_cast<size_t>(6 + i)] = n[11 + i];
    return IsValidBody(body);
  default:
    return false;
  }
}

bool IsValidTrackingNumber(QStringView number) {
  // Anything outside Latin-1 cannot be a package number; keep it from aliasing one.
  for (QChar c : number)
    if (c.unicode() > 0x7f)
      return false;
  return IsValidTrackingNumber(QByteArrayView(number.toLatin1()));
}

QString TrackingNumberProblem(QByteArrayView number) {
  if (IsValidTrackingNumber(number))
    return QString();
  if (number.isEmpty())
    return QStringLiteral("It holds no letters or digits.");
  const qsizetype length = number.size();
  // Length is judged before the last character, so a 12-character number ending in a letter is
  // reported for its length.
  if (length != 11 && length != 18 && length != 21)
    return QStringLiteral("It has %1 letters and digits; a number has 11, 18 or 21.").arg(length);
  const char last = number.back();
  if (last < '0' || last > '9')
    return QStringLiteral("Its last character is the letter %1, where the check digit belongs.")
        .arg(QLatin1Char(last));
  return QStringLiteral(
      "Its check digit does not match the other characters: look for a mistyped one.");
}
