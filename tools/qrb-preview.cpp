// Shows one of the newer windows on its own, filled from the demo data, to look at it:
//   qrb-preview summary | batch | ports | monitor | history | logon-error | tracer
// (batch: the RESPONSE window with a demo batch opened as a saved one, its summary shown;
// history: the History window on a history of the demo replies in a temporary directory)
// The window stays until it is closed. Exit status 2 on bad usage.
#include "history/HistoryStore.h"
#include "history/ui/CHistoryDlg.h"
#include "hostsim/HostData.h"
#include "link/LineMonitor.h"
#include "link/ui/CLineMonitorWnd.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetServices.h"
#include "profile/ui/CPortsDlg.h"
#include "responses/BatchSummary.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CBatchSummaryView.h"
#include "responses/ui/CResponseDlg.h"
#include "tracer/ui/CTracerDlg.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Summarizes replies straight from the demo data, without a saved batch in between. The view is a
// local object, so it must stay in scope until the event loop ends. Demo data that cannot be
// loaded gives exit status 1.
int ShowSummary() {
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  if (!data)
    return 1;
  QList<responses::SummaryRow> rows;
  for (const hostsim::Package &p : data->Packages())
    rows << responses::SummarizeReply(responses::ReplyKind::Tracking,
                                      {QByteArray::fromStdString(p.tracking),
                                       QByteArray::fromStdString(data->TrackingReply(p.tracking))});
  rows << responses::SummarizeReply(
      responses::ReplyKind::Tracking,
      {"1Z4A7E2W0312345685", QByteArray::fromStdString(data->TrackingReply("1Z4A7E2W0312345685"))});
  // The last argument is the number of rows already in the list, read before this append: with 5
  // packages it is 6, counting the single row added just above.
  rows << responses::SummarizeReplyRows(
      responses::ReplyKind::Tracking,
      {"3SPO44721", QByteArray::fromStdString(data->ReferenceReply("4X2Y87", "3SPO44721"))},
      static_cast<int>(rows.size()));
  responses::ui::CBatchSummaryView view;
  view.setWindowTitle(QStringLiteral("Batch summary"));
  view.SetRows(rows);
  view.resize(860, 360);
  view.show();
  return QApplication::exec();
}

int ShowBatch() {
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  if (!data)
    return 1;
  responses::SavedBatch batch;
  // The entries are joined end to end into one byte string, in package order; the batch has no
  // separate list of replies.
  for (const hostsim::Package &p : data->Packages())
    batch.responseBytes +=
        responses::ReplyEntry(QByteArray::fromStdString(p.tracking),
                              QByteArray::fromStdString(data->TrackingReply(p.tracking)));
  // The file name is only passed along with the batch; this function neither reads nor writes such
  // a file.
  CResponseDlg *window =
      CResponseDlg::OpenSaved(batch, QStringLiteral("tracking-demo.qrb"), nullptr);
  if (window == nullptr)
    return 1;
  // The summary is switched on only after the window has been opened and checked for null.
  window->ToggleSummary();
  return QApplication::exec();
}

int ShowPorts() {
  // The fixed examples come first, so the list has entries even on a machine where no serial
  // device is detected.
  const QList<platform::SerialDevice> examples{
      {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), 0x0403, 0x6001},
      {QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB Modem"), 0x0572, 0x1329}};
  profile::ui::CPortsDlg dialog(nullptr, 2400, examples + platform::DetectedSerialDevices());
  dialog.show();
  return QApplication::exec();
}

int ShowTracer() {
  CTracerDlg form;
  form.show();
  return QApplication::exec();
}

// The error box of a Track for a user without the packet network's log-on.
int ShowLogOnError() {
  // No event loop is started here, unlike for the other windows: the program ends with status 0 as
  // soon as this call returns, whichever button was chosen.
  platform::ShowMessageWithAction(
      QStringLiteral("Packet network log-on not set up: see Communications Settings, Network "
                     "Log-on\n\nNo reply was stored for 1Z4A7E2W0312345677."),
      QStringLiteral("ERROR"), platform::Icon::Error, nullptr,
      QStringLiteral("&Network Log-on..."));
  return 0;
}

int ShowMonitor() {
  // The window is created and shown before the feed gets its first line. The session below is a
  // script: modem set-up, dialling, log-on, one frame each way and a closing note.
  hostlink::ui::CLineMonitorWnd monitor;
  monitor.show();
  hostlink::LineFeed feed;
  // Must come before the log-on line further down that contains this text, so the feed already
  // knows the secret when that line passes through it.
  feed.SetSecret("S3CRET");
  feed.Sent("ATZ\r");
  // Replies are fed one character at a time, because Received takes a single character, while Sent
  // takes a whole command.
  for (char c : QByteArray("\r\nOK\r\n"))
    feed.Received(c);
  feed.Sent("ATE0V1L0Y1&D2&C1\r");
  for (char c : QByteArray("\r\nOK\r\n"))
    feed.Received(c);
  feed.Sent("ATDT9,18005550001\r");
  for (char c : QByteArray("\r\nCONNECT 2400\r\n"))
    feed.Received(c);
  feed.Sent("C ZORERI,NETUSER,S3CRET\r");
  // An array with an explicit size, because the frame contains a zero byte: treated as a C string
  // it would end after "NSP" instead of running to all 10 bytes.
  const std::uint8_t frame[] = {'N', 'S', 'P', 0x00, 0x01, 'P', 'T', '2', '2', 0x0D};
  feed.Frame(hostlink::LineDirection::Sent, frame, sizeof frame);
  feed.Frame(hostlink::LineDirection::Received, frame, sizeof frame);
  feed.Note(QStringLiteral("Hang up"));
  return QApplication::exec();
}

int ShowHistory() {
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  // Declared before the store, so that on return the store is destroyed first and the directory
  // holding its database is removed afterwards.
  QTemporaryDir dir;
  if (!data || !dir.isValid())
    return 1;
  history::HistorySettings settings;
  settings.sqlitePath = dir.filePath(QStringLiteral("history.db"));
  QString error;
  std::unique_ptr<history::HistoryStore> store = history::HistoryStore::Open(settings, &error);
  if (!store) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  // Entries start three days back and move forward from there, so each gets its own time. They
  // stay in the past while the steps add up to less than 259200 seconds, which is 89 packages at
  // 2900 seconds each.
  QDateTime at = QDateTime::currentDateTime().addDays(-3);
  const QStringList users{QStringLiteral("NDEMO01"), QStringLiteral("NCLERK2")};
  int n = 0;
  for (const hostsim::Package &p : data->Packages()) {
    const QByteArray number = QByteArray::fromStdString(p.tracking);
    // The index n++ % 2 alternates the two users: the first package goes to NDEMO01, the second to
    // NCLERK2, the third to NDEMO01 again.
    history::HistoryEntry entry = history::EntryForReply(
        history::kPackageTracking, 0, number,
        QByteArray::fromStdString(data->TrackingReply(p.tracking)), users[n++ % 2], at);
    store->Record(entry);
    at = at.addSecs(2900);
  }
  // The time carries on from the package loop, so these entries are all later than the packages.
  // They all belong to the first user.
  for (const hostsim::ControlNumber &c : data->ControlNumbers()) {
    const QByteArray number = QByteArray::fromStdString(c.number);
    history::HistoryEntry entry = history::EntryForReply(
        history::kDeliveryConfirmation, 0, number,
        QByteArray::fromStdString(data->DeliveryReply(c.number)), users[0], at);
    store->Record(entry);
    at = at.addSecs(700);
  }
  // The window gets a plain pointer to the store, which stays owned here and lives until the event
  // loop has returned.
  auto *window = new history::ui::CHistoryDlg(store.get(), QString(), {}, nullptr); // own deletion
  window->show();
  return QApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
  platform::CommandLine line("qrb-preview",
                             QStringLiteral("Shows one of the newer windows on its own, filled "
                                            "from the demo data."));
  line.Parser().addPositionalArgument(
      QStringLiteral("window"),
      QStringLiteral("summary, batch, ports, monitor, history, logon-error or tracer."));
  line.AllowPositionalArguments();
  // A status means the run ends here. This happens before QApplication exists, so such a run needs
  // no display.
  if (const std::optional<int> status = line.Process(argc, argv))
    return *status;
  const QStringList what = line.Parser().positionalArguments();
  // No argument, or more than one, becomes an empty name, which matches no window and is refused
  // below like an unknown one.
  const QString window = what.size() == 1 ? what[0] : QString();
  // The functions share one signature, so the choice is only stored here and called once the
  // application object exists. A new window needs an entry here and its name in both help texts.
  int (*show)() = window == QLatin1String("summary")       ? ShowSummary
                  : window == QLatin1String("batch")       ? ShowBatch
                  : window == QLatin1String("ports")       ? ShowPorts
                  : window == QLatin1String("monitor")     ? ShowMonitor
                  : window == QLatin1String("history")     ? ShowHistory
                  : window == QLatin1String("logon-error") ? ShowLogOnError
                  : window == QLatin1String("tracer")      ? ShowTracer
                                                           : nullptr;
  if (show == nullptr)
    return line.Refuse(QStringLiteral(
        "Name one window: summary, batch, ports, monitor, history, logon-error or tracer."));
  QApplication app(argc, argv);
  // Installed after the application object and before show() creates the first window.
  platform::ui::InstallWidgetServices();
  return show();
}
