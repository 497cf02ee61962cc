#pragma once
// The tracer record "DI62": one line of 950 characters in fixed columns, each text preceded
// by its length in three digits, and the host's answer to it, a row of 44 error flags.
#include "platform/Clock.h"
#include "tracer/TracerRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tracer {

inline constexpr int kTracerRecordLength = 950;
inline constexpr int kAnswerFlagCount = 44;
inline constexpr int kAnswerBufferSize = 110;
inline constexpr int kMaxErrorTexts = 10;
inline constexpr int kExtraInfoWidth = 110;
inline constexpr int kOptionRemarksWidth = 63;
inline constexpr char kTracerRecordCode[] = "DI62";

// Ten characters: the hour in 12-hour form as one lower-case hexadecimal digit (0 stays 0),
// minutes, seconds and hundredths as two digits each, then "RFI".
QString RequestKey(const platform::TimeOfDay &time);

// Fills requestKey, tracerType, optionCode, optionRemarks and extraInfo from the fields,
// the lists and the detail stores. The fields should already be reduced to their classes.
void BuildTracerTexts(TracerRequest &request, const platform::TimeOfDay &time);

// A derived text that is longer than its slot in the record; the request is not sent.
struct SlotOverflow {
  enum Slot { OtherInformation, OptionRemarks } slot;
  int excess = 0; // characters too many
};
std::optional<SlotOverflow> FindSlotOverflow(const TracerRequest &request);

// The weights that are filled in, each as three digits, separated by one blank.
QByteArray WeightsText(const TracerRequest &request);

// The 950 columns, cleaned: every character that is not a letter, a digit, "." or ";"
// becomes a blank, lower case becomes upper case.
QByteArray BuildTracerRecord(const TracerRequest &request);

// Text of error flag i (0 to 43); empty beyond.
QString TracerErrorText(int flag);

// What the host's answer means.
struct TracerAnswer {
  enum Kind { Accepted, Rejected, Invalid } kind = Invalid;
  QStringList messages; // the error lines of a rejected tracer, in flag order
};
// At most the first 110 characters are looked at. Five "3"s first: the centre is down; an
// answer shorter than its 44 flags is invalid; else every flag but "0" is an error, of
// which the first ten are named.
TracerAnswer InterpretTracerAnswer(const QByteArray &answer);

} // namespace tracer
