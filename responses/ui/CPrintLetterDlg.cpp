/*
 * Runs one print job for as long as the dialog is open. The first showEvent queues RunJob, which
 * either handles a single number itself or hands a list to RunJobForAll, then marks the session as
 * no longer busy and closes the dialog with accept. While the session is busy, reject and
 * closeEvent ask it first and close nothing themselves. The result is left in outcome_ and missed_
 * for the caller.
 */
#include "responses/ui/CPrintLetterDlg.h"

#include "responses/PodRequest.h"

#include "link/ui/CLinkStateButton.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Printer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using namespace platform::ui; // style flags

constexpr ControlSpec kControls[] = {
    {CPrintLetterDlg::kCancelButton, ControlKind::PushButton, "Cancel", 129, 7, 50, 14, kDefault},
    {CPrintLetterDlg::kPicture, ControlKind::PushButton, "", 71, 25, 41, 33,
     kDisabled | kNoTabStop},
    {CPrintLetterDlg::kStatusLine, ControlKind::Static, "", 29, 71, 126, 9, kNoPrefix | kCenter},
};

constexpr platform::ui::DialogSpec kDialog{CPrintLetterDlg::kDialogId, "Print Letter", 185, 92,
                                           kControls};

} // namespace

CPrintLetterDlg::CPrintLetterDlg(QWidget *owner, const QByteArray &trackingNumber,
                                 const QString &pdfPath)
    : QDialog(owner), trackingNumber_(trackingNumber), pdfPath_(pdfPath) {
  session_.SetBusy(true);
  session_.FollowLinkStatus();
  platform::ui::BuildDialog(this, kDialog);
  // The button only passes the request to the link; the dialog goes away when RunJob reaches its
  // end.
  if (auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton))
    connect(cancel, &QPushButton::clicked, this, [this] { link_.RequestCancel(); });
  if (session_.AttachPicture()) {
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
    // below it. A picture at y 40 with height 64 gives 104; a status line at y 105 is within 2
    // pixels of that and moves to 108.
    const int bottom = session_.Picture()->Control()->geometry().bottom() + 1;
    QWidget *status = platform::ui::Control(this, kStatusLine);
    if (status && status->y() <= bottom + 2) // the enlarged picture keeps the line clear
      status->move(status->x(), bottom + 4);
    if (status && status->geometry().bottom() + 4 > height())
      setFixedHeight(status->geometry().bottom() + 4);
  }
}

CPrintLetterDlg::CPrintLetterDlg(QWidget *owner, const QList<QByteArray> &trackingNumbers,
                                 const QString &pdfPath)
    : CPrintLetterDlg(owner, trackingNumbers.value(0), pdfPath) {
  // A list that is not empty is what sends RunJob down the path for several letters; the delegated
  // constructor has only stored the first number.
  allNumbers_ = trackingNumbers;
}

CPrintLetterDlg::~CPrintLetterDlg() = default;

void CPrintLetterDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A window can get more than one show event, and the job must run once.
  if (started_)
    return;
  started_ = true;
  session_.ShowLinkOnline();
  // The zero timer lets the show event finish before RunJob starts, as RunJob does not return
  // until the whole exchange and the printing are over.
  QTimer::singleShot(0, this, &CPrintLetterDlg::RunJob);
}

void CPrintLetterDlg::reject() {
  if (!session_.CancelIfBusy())
    QDialog::reject();
}

void CPrintLetterDlg::closeEvent(QCloseEvent *event) {
  if (!session_.RefuseCloseIfBusy(event))
    QDialog::closeEvent(event);
}

void CPrintLetterDlg::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    platform::ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

std::optional<QByteArray> CPrintLetterDlg::RequestDeliveryDetails() {
  return responses::RequestPodReply(link_, profile_.ShipperNumber().toLatin1(), trackingNumber_,
                                    this);
}

void CPrintLetterDlg::RunJobForAll() {
  responses::LetterInputs inputs;
  inputs.customer = &profile_;
  inputs.today = platform::Today();
  inputs.letterhead = responses::LetterheadBitmap();
  const QString pdfPath = pdfPath_;
  // One job object collects all the letters, so they share one printer or PDF; Finish is called
  // once, after the loop.
  responses::PodLetterJob job(
      inputs,
      [pdfPath] {
        return pdfPath.isEmpty() ? platform::ui::OpenDefaultPrinter()
                                 : platform::ui::OpenPdfPrinter(pdfPath);
      },
      this);
  bool printerFailed = false;
  for (const QByteArray &number : allNumbers_) {
    // The loop goes on after a cancel or a printer failure just to list the rest. If the printer
    // fails on the second of five numbers, that one is listed with its reason and the last three
    // as not asked.
    if (link_.CancelRequested() || printerFailed) {
      missed_ << QString::fromLatin1(number) + QStringLiteral(": not asked");
      continue;
    }
    const std::optional<QByteArray> reply =
        responses::RequestPodReply(link_, profile_.ShipperNumber().toLatin1(), number, this);
    if (!reply) {
      missed_ << QString::fromLatin1(number) + QStringLiteral(": no answer from the host");
      continue;
    }
    QString why;
    const responses::LetterOutcome outcome = job.Add(*reply, &why);
    // Any other outcome without a letter concerns this number alone, so the next one is still
    // asked.
    printerFailed = outcome == responses::LetterOutcome::PrinterFailure;
    if (outcome != responses::LetterOutcome::Printed)
      missed_ << QString::fromLatin1(number) + QStringLiteral(": ") +
                     (why.isEmpty() ? QStringLiteral("the printer failed") : why);
  }
  const bool finished = job.Finish();
  // One letter is enough: four missed numbers and one printed still count as Printed, provided the
  // job finished.
  outcome_ = finished && job.Letters() > 0 ? responses::LetterOutcome::Printed
                                           : responses::LetterOutcome::PrinterFailure;
  if (!missed_.isEmpty())
    platform::ShowMessage(QStringLiteral("No letter for:\n") + missed_.join(QLatin1Char('\n')),
                          QStringLiteral("Message"), platform::Buttons::Ok, platform::Icon::None,
                          this);
}

void CPrintLetterDlg::RunJob() {
  if (!allNumbers_.isEmpty()) {
    RunJobForAll();
    session_.ShowLinkOnline();
    session_.SetBusy(false);
    accept();
    return;
  }
  // When the exchange fails, outcome_ stays empty, yet the dialog still ends with accept. A caller
  // has to look at Outcome(), not at the dialog result.
  if (const std::optional<QByteArray> reply = RequestDeliveryDetails()) {
    responses::LetterInputs inputs;
    inputs.customer = &profile_;
    inputs.today = platform::Today();
    inputs.letterhead = responses::LetterheadBitmap();
    // A package keeps the tables beside the program, not in each installation.
    inputs.serviceTablePath =
        platform::InstalledDataFile(QString::fromLatin1(responses::kServiceTablePath));
    inputs.driverTablePath =
        platform::InstalledDataFile(QString::fromLatin1(responses::kDriverReleaseTablePath));
    const QString pdfPath = pdfPath_;
    const responses::PrinterOpener open = [pdfPath] {
      return pdfPath.isEmpty() ? platform::ui::OpenDefaultPrinter()
                               : platform::ui::OpenPdfPrinter(pdfPath);
    };
    outcome_ = responses::PrintPodLetter(*reply, inputs, open, this);
  }
  session_.ShowLinkOnline();
  session_.SetBusy(false);
  accept();
}
