#pragma once
// Check-digit test of package numbers. A number is 11, 18 or 21 letters and digits,
// letters in upper case; any other length is invalid.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// True when the number's last character is the check digit its other characters call for.
bool IsValidTrackingNumber(QByteArrayView number);
bool IsValidTrackingNumber(QStringView number);

// Why number fails the test, in one sentence for the clerk; empty when it passes.
QString TrackingNumberProblem(QByteArrayView number);
