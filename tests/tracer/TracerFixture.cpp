/*
 * Prepares what the tracer tests run on: shortened waits, a user on disk, a form that passes its
 * checks and a simulator behind COM1. InstallUser has to come before a form is created, because
 * the form takes its shipper number and contact from that profile. FillPassingForm adds only the
 * fields the profile does not supply. StartHost is needed just by tests that send.
 */
#include "tests/tracer/TracerFixture.h"

#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "tracer/TracerRequest.h"
#include "tracer/ui/CTracerDlg.h"

namespace tracertest {

namespace {
// Every wait of the link and the simulator runs a hundred times faster; read once, at start.
const bool kTimeScaled = [] {
  // A scale set from outside wins over the default.
  if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
    qputenv("QRB_TIME_SCALE", "0.01");
  return true;
}();
} // namespace

bool InstallUser(const testsupport::TempTree &tree, const QString &shipper) {
  const QString dir = QStringLiteral("DAT/%1/").arg(kUserId);
  // Made first, since both files saved below go into the folder above TMP.
  if (!tree.MakeDir(dir + "TMP"))
    return false;
  profile::UserProfile user{profile::UserProfile::NoLoad{}};
  user.SetUserId(kUserId);
  user.SetShipperNumber(shipper);
  using F = profile::ProfileField;
  const std::pair<F, const char *> contact[] = {
      {F::Attention, "JANE DOE"}, {F::Telephone, "(404) 555-1212"},
      {F::Company, "ACME LAMPS"}, {F::Address, "12 MAIN ST"},
      {F::City, "NEW YORK"},      {F::State, "NY"},
      {F::Zip, "10001"}};
  for (const auto &[field, text] : contact)
    user.SetText(field, QString::fromLatin1(text));
  profile::CommSettings comm{profile::CommSettings::NoLoad{}};
  comm.FillEmptyWithDefaults();
  comm.SetField(profile::CommField::AccessMethod, "P");
  comm.SetField(profile::CommField::PortIndex, "0");
  comm.SetField(profile::CommField::Speed, "9600");
  if (!user.SaveTo(tree.Path(dir + "sys.dat")) || !comm.SaveTo(tree.Path(dir + "log.fil")))
    return false;
  // The user becomes current only when both files are written; after a failure the previous user
  // stays.
  profile::SetCurrentUserId(kUserId);
  return true;
}

QDate RecentWeekday(const QDate &today) {
  // The result is three days back, or four when that day is a Sunday: from Wednesday 17 June 2026
  // it is Saturday the 13th.
  QDate day = today.addDays(-3);
  if (day.dayOfWeek() == Qt::Sunday)
    day = day.addDays(-1);
  return day;
}

void FillPassingForm(CTracerDlg &form, const QDate &pickup) {
  using namespace tracer;
  // The year goes in as two digits, 2026 as 26.
  const std::pair<int, QString> fields[] = {
      {kConsigneeCompany, "BETA CO"},
      {kConsigneeCity, "OMAHA"},
      {kConsigneeState, "NE"},
      {kConsigneeZip, "68102"},
      {kPickupMonth, QString::number(pickup.month())},
      {kPickupDay, QString::number(pickup.day())},
      {kPickupYear, QString::asprintf("%02d", pickup.year() % 100)},
      {kPickupRecord, "PR12345"},
      {kInvoice, "INV9"},
      {kPackagesShipped, "2"},
      {kShipmentValue, "250"},
      {kMerchandise, "TABLE LAMPS"},
  };
  for (const auto &[control, text] : fields)
    platform::ui::SetControlText(&form, control, text);
}

bool StartHost(const testsupport::TempTree &tree, testsupport::HostSimChild &host,
               const QStringList &arguments) {
  // The channel mode has to be set before the process starts. It passes the simulator's error
  // output through to the test's own.
  host.Process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Port 0 lets the system pick a free one, so the COM1 entry can be written only after the start,
  // when the host knows its target.
  if (!host.Start(QStringList{"--port", "0", "--log", tree.Path("hostsim.log")} + arguments) ||
      host.Port() == 0)
    return false;
  return tree.WriteSystemProfile("[ports]\r\nCOM1=" + host.Target().toLatin1() + "\r\n");
}

} // namespace tracertest
