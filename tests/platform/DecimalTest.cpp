#include "platform/base/Decimal.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// qrb-receive's --speed and QRB_TIME_SCALE were read by QString before they were read without
// Qt: the same texts must give the same numbers, and the same refusals.
const char *const kTexts[] = {
    "9600", " 9600", "9600 \t", "+9600", "-5", "0.01",   " 0.5",  "+0.5",
    ".5",   "5.",    "1e-2",    "",      "  ", "9600x",  "0x10",  "1e3",
    "1,5",  "1 2",   "+",       "+-5",   "1e", "0x1p-1", "1e400", "99999999999999999999"};

TEST(ParseDecimal, ReadsWhatQStringReads) {
  for (const char *text : kTexts) {
    bool longOk = false;
    const long qtLong = QString::fromLatin1(text).toLong(&longOk);
    const std::optional<long> ourLong = platform::ParseDecimal<long>(text);
    EXPECT_EQ(ourLong.has_value(), longOk) << '"' << text << '"';
    if (ourLong && longOk) {
      EXPECT_EQ(*ourLong, qtLong) << '"' << text << '"';
    }

    bool doubleOk = false;
    const double qtDouble = QString::fromLatin1(text).toDouble(&doubleOk);
    const std::optional<double> ourDouble = platform::ParseDecimal<double>(text);
    EXPECT_EQ(ourDouble.has_value(), doubleOk) << '"' << text << '"';
    if (ourDouble && doubleOk) {
      EXPECT_DOUBLE_EQ(*ourDouble, qtDouble) << '"' << text << '"';
    }
  }
}

} // namespace
