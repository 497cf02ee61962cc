#pragma once
// What the tracer tests share: a signed-in user in a private tree whose profile pre-fills the
// response contact, a form filled so that it passes every check, and qrb-hostsim as COM1.
#include "tests/support/HostSimChild.h"
#include "tests/support/TempTree.h"

#include <QDate>
#include <QStringList>

class CTracerDlg;

namespace tracertest {

inline constexpr char kUserId[] = "NTRACER";
// A shipper the demo host has on file.
inline constexpr char kShipperOnFile[] = "4X2Y87";

// Writes the user's sys.dat (shipper number and response contact), log.fil and TMP, and
// makes the user current. False when a file could not be written.
bool InstallUser(const testsupport::TempTree &tree, const QString &shipper = kShipperOnFile);

// A weekday a few days before today on the given clock date, not a Sunday.
QDate RecentWeekday(const QDate &today);

// Sets every field a passing request needs, beyond the pre-filled contact, with the pickup
// date on `pickup`.
void FillPassingForm(CTracerDlg &form, const QDate &pickup);

// Starts qrb-hostsim with extra arguments and makes it COM1 of the tree's system profile.
bool StartHost(const testsupport::TempTree &tree, testsupport::HostSimChild &host,
               const QStringList &arguments = {});

} // namespace tracertest
