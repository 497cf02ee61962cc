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

// Both read decimal numbers correctly rounded, so even doubles compare exactly.
template <typename Number> void ExpectAsQt(const char *text, Number qtValue, bool qtOk) {
  const std::optional<Number> ours = platform::ParseDecimal<Number>(text);
  EXPECT_EQ(ours.has_value(), qtOk) << '"' << text << '"';
  if (ours && qtOk) {
    EXPECT_EQ(*ours, qtValue) << '"' << text << '"';
  }
}

TEST(ParseDecimal, ReadsWhatQStringReads) {
  for (const char *text : kTexts) {
    bool ok = false;
    const long asLong = QString::fromLatin1(text).toLong(&ok);
    ExpectAsQt(text, asLong, ok);
    const double asDouble = QString::fromLatin1(text).toDouble(&ok);
    ExpectAsQt(text, asDouble, ok);
  }
}

} // namespace
