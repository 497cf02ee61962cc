#include "responses/ui/CPrintLetterDlg.h"

#include "inquiries/picture/CLinkStateButton.h"
#include "inquiries/picture/StatusLine.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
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
    : QDialog(owner), CHostLink(this), trackingNumber_(trackingNumber), pdfPath_(pdfPath) {
  platform::ui::BuildDialog(this, kDialog);
  if (auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton))
    connect(cancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
  picture_ = new CLinkStateButton(this);
  if (picture_->Attach(this, kPicture)) {
    const int bottom = picture_->Control()->geometry().bottom() + 1;
    QWidget *status = platform::ui::Control(this, kStatusLine);
    if (status && status->y() <= bottom + 2) // the enlarged picture keeps the line clear
      status->move(status->x(), bottom + 4);
    if (status && status->geometry().bottom() + 4 > height())
      setFixedHeight(status->geometry().bottom() + 4);
  }
}

CPrintLetterDlg::~CPrintLetterDlg() = default;

void CPrintLetterDlg::ReportStatus(int, const QString &text) {
  linkpicture::ReportStatusTo(this, kStatusLine, picture_, text);
}

void CPrintLetterDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (started_)
    return;
  started_ = true;
  linkpicture::ShowLinkOnline(this, kStatusLine, picture_);
  QTimer::singleShot(0, this, &CPrintLetterDlg::RunJob);
}

void CPrintLetterDlg::reject() {
  if (finished_)
    QDialog::reject();
  else
    RequestCancel();
}

void CPrintLetterDlg::closeEvent(QCloseEvent *event) {
  if (finished_)
    return QDialog::closeEvent(event);
  event->ignore();
  RequestCancel();
}

void CPrintLetterDlg::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    platform::ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

std::optional<QByteArray> CPrintLetterDlg::RequestDeliveryDetails() {
  const QByteArray record =
      responses::BuildPodRequest(profile_.ShipperNumber().toLatin1(), trackingNumber_);
  int hostStatus = 0;
  int replyLength = 0;
  int code = NSPsend(responses::kPodRecordCode, record, &hostStatus, &replyLength);
  // Without an accepted request there is no reply to read, whatever the error.
  if (code != 0) {
    ShowLinkError(code, this);
    return std::nullopt;
  }
  QByteArray reply(replyLength, '\0');
  int received = 0;
  bool endOfReply = false;
  while (received < replyLength && !endOfReply) {
    int delivered = 0;
    code = ReadReply(reply.data() + received, replyLength - received, &delivered, &endOfReply, true,
                     kReplyWaitSeconds);
    if (code != 0) {
      ShowLinkError(code, this);
      return std::nullopt;
    }
    received += delivered;
  }
  reply.truncate(received);
  return reply;
}

void CPrintLetterDlg::RunJob() {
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
  linkpicture::ShowLinkOnline(this, kStatusLine, picture_);
  finished_ = true;
  accept();
}
