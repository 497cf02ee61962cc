/*
 * Shows the replies of a batch one at a time in a list, with the signature image over the lower
 * part of it, and offers actions on the batch as a whole. ShowReply(-1) opens the window in its
 * running state, and FinishBatch ends that state and prepares the summary, the delivered numbers
 * and the batch to save. From then on the buttons and the summary move between replies through
 * ShowReply, which reads from savedBytes_ for a saved batch and from the response file otherwise.
 * Closing in every form goes through ButtonTwo, which cancels a running batch instead.
 */
#include "responses/ui/CResponseDlg.h"

#include "platform/ui/OutOfMemory.h"
#include "responses/SignatureImage.h"

#include "link/ui/CLinkStateButton.h"
#include "link/ui/StatusLine.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogTemplate.h"
#include "responses/BatchSummary.h"
#include "responses/ReplyPrint.h"
#include "responses/ResponseFile.h"
#include "responses/Signature.h"
#include "responses/ui/BatchFiles.h"
#include "responses/ui/CBatchSummaryView.h"
#include "responses/ui/NestedTracking.h"
#include "responses/ui/ResponsePrinting.h"
#include "responses/ui/SignatureMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <new>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using namespace platform::ui; // style flags

// The push buttons start disabled and are enabled as replies arrive or the batch finishes. The
// black line has the id -1, and resizeEvent looks it up by the object name c-1 to widen it.
constexpr ControlSpec kControls[] = {
    {CResponseDlg::kReplyList, ControlKind::ListBox, "", 0, 0, 322, 165, 0},
    {-1, ControlKind::BlackLine, "", 0, 165, 322, 1, 0},
    {CResponseDlg::kPrevious, ControlKind::PushButton, "&Previous", 25, 169, 53, 17, kDisabled},
    {CResponseDlg::kNext, ControlKind::PushButton, "&Next", 80, 169, 53, 17, kDisabled},
    {CResponseDlg::kPrint, ControlKind::PushButton, "P&rint", 134, 169, 53, 17, kDisabled},
    {CResponseDlg::kPrintLetter, ControlKind::PushButton, "Print &Letter", 189, 169, 53, 17,
     kDisabled},
    {CResponseDlg::kCloseButton, ControlKind::PushButton, "OK", 244, 169, 53, 17,
     kDefault | kDisabled},
    {CResponseDlg::kSignatureLabel, ControlKind::Edit, "", 32, 88, 128, 15,
     kHidden | kReadOnly | kNoTabStop},
    {CResponseDlg::kSignatureBox, ControlKind::Custom, "", 32, 101, 250, 59, kHidden | kNoTabStop},
    {CResponseDlg::kPicture, ControlKind::PushButton, "", 256, 191, 41, 33, kDisabled | kNoTabStop},
    {CResponseDlg::kCounter, ControlKind::Static, "", 28, 197, 116, 8, kNoPrefix},
    {CResponseDlg::kStatusLabel, ControlKind::Static, "Status:", 28, 211, 30, 8, kNoPrefix},
    {CResponseDlg::kStatusLine, ControlKind::Static, "", 64, 211, 165, 8, kNoPrefix},
    {responses::ui::kSaveAsPdfButton, ControlKind::PushButton, "Save as P&DF...", 150, 190, 90, 14,
     kDisabled},
    {CResponseDlg::kSummaryButton, ControlKind::PushButton, "&Summary", 25, 234, 53, 14, kDisabled},
    {CResponseDlg::kSaveBatchButton, ControlKind::PushButton, "Sa&ve As...", 80, 234, 60, 14,
     kDisabled},
    {CResponseDlg::kExportButton, ControlKind::PushButton, "E&xport CSV...", 142, 234, 66, 14,
     kDisabled},
    {responses::ui::kAllLettersButton, ControlKind::PushButton, "&All Delivered", 210, 234, 62, 14,
     kDisabled},
};

constexpr platform::ui::DialogSpec kDialog{CResponseDlg::kDialogId, "RESPONSE", 322, 252, kControls,
                                           "Courier New",           8};

const QString kSummaryText = QStringLiteral("&Summary");
const QString kSingleReplyText = QStringLiteral("&Single Reply");

const QString kCancelText = QStringLiteral("Cancel");
const QString kOkText = QStringLiteral("OK");

// The signature box: a white, framed area whose canvas paints the held image.
class SignatureCanvas : public QWidget {
public:
  SignatureCanvas(QWidget *parent, std::function<void(QPainter &)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    // Clicks pass through to the frame beneath, which is the widget that carries the signature
    // actions.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    // The white fill comes first, so a canvas without a signature is blank rather than showing the
    // previous one.
    painter.fillRect(rect(), Qt::white);
    paint_(painter);
  }

private:
  std::function<void(QPainter &)> paint_;
};

// Returns the frame and hands the canvas out through the pointer. The canvas is a child of the
// frame and is deleted with it, so the caller keeps a plain pointer and must not delete it.
QWidget *MakeSignatureBox(QWidget *parent, std::function<void(QPainter &)> paint,
                          QWidget **canvas) {
  auto *box = new QFrame(parent);
  box->setFrameShape(QFrame::Box);
  box->setFrameShadow(QFrame::Plain);
  box->setLineWidth(1);
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Window, Qt::white);
  box->setPalette(palette);
  box->setAutoFillBackground(true);
  *canvas = new SignatureCanvas(box, std::move(paint));
  return box;
}

// The first run of letters and digits in a line.
QString FirstWord(const QString &line) {
  // Only ASCII letters and digits count. The line "  AB12-3 x" gives "AB12", since the hyphen ends
  // the word; a line with no such character gives an empty string.
  qsizetype start = 0;
  while (start < line.size() && !(line[start].isLetterOrNumber() && line[start].unicode() < 128))
    ++start;
  qsizetype end = start;
  while (end < line.size() && line[end].isLetterOrNumber() && line[end].unicode() < 128)
    ++end;
  return line.mid(start, end - start);
}

} // namespace

// The requestCancel function may be empty, as it is for a saved batch; ButtonTwo checks it before
// calling.
CResponseDlg::CResponseDlg(int inquiryType, std::function<void()> requestCancel, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      inquiryType_(inquiryType), kind_(responses::ReplyKindOfInquiry(inquiryType)),
      requestCancel_(std::move(requestCancel)) {
  setModal(false);
  platform::ui::BuildDialog(
      this, kDialog, [this](const ControlSpec &spec, QWidget *parent) -> QWidget * {
        // The signature box is the one control made here; a null result leaves the others to
        // BuildDialog.
        if (spec.id != kSignatureBox)
          return nullptr;
        return MakeSignatureBox(
            parent, [this](QPainter &painter) { PaintSignature(painter); }, &signatureCanvas_);
      });

  // The dialog units stay those of the fixed font the reply needs; the buttons and texts
  // around it read best in the dialog font of the other dialogs.
  const QFont dialogFont = platform::ui::DialogFont(QStringLiteral("MS Sans Serif"), 8);
  const QFontMetrics metrics(dialogFont);
  const int oneLine = std::max(metrics.height(), metrics.lineSpacing()) + 1;
  for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (control != platform::ui::Control(this, kReplyList)) {
      control->setFont(dialogFont);
      // A one-line text is as tall as the line of its font.
      if (auto *label = qobject_cast<QLabel *>(control))
        label->resize(label->width(), std::max(label->height(), oneLine));
    }

  // The canvas fills the inside of the frame, so the one-pixel border stays visible around the
  // image.
  if (QWidget *box = platform::ui::Control(this, kSignatureBox); box && signatureCanvas_)
    signatureCanvas_->setGeometry(box->contentsRect());
  // The function reads signatureBitmap_ when an action asks for it, so the action works on the
  // reply shown at that moment and not on the one shown when the menu was built.
  responses::ui::AddSignatureActions(platform::ui::Control(this, kSignatureBox),
                                     [this] { return signatureBitmap_; });

  list_ = platform::ui::ControlAs<QListWidget>(this, kReplyList);
  if (list_) {
    // Kept apart from the list's own geometry, because FitListAboveSignature shortens the list and
    // later needs the full rectangle to restore it.
    fullListGeometry_ = list_->geometry();
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Copy works from the keyboard (handled in eventFilter) and from the context menu.
    auto *copy = new QAction(tr("&Copy"), list_);
    connect(copy, &QAction::triggered, this, &CResponseDlg::CopySelection);
    auto *selectAll = new QAction(tr("Select &All"), list_);
    connect(selectAll, &QAction::triggered, list_, &QListWidget::selectAll);
    list_->addAction(copy);
    list_->addAction(selectAll);
    list_->installEventFilter(this);
    // Ctrl+C works from whichever control has the focus.
    for (QWidget *child : findChildren<QWidget *>())
      if (child != list_)
        child->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CResponseDlg::OnListDoubleClicked);
  }
  if (auto *previous = platform::ui::ControlAs<QPushButton>(this, kPrevious))
    connect(previous, &QPushButton::clicked, this, &CResponseDlg::OnPrevious);
  if (auto *next = platform::ui::ControlAs<QPushButton>(this, kNext))
    connect(next, &QPushButton::clicked, this, &CResponseDlg::OnNext);
  if (auto *print = platform::ui::ControlAs<QPushButton>(this, kPrint))
    connect(print, &QPushButton::clicked, this, &CResponseDlg::PrintRequested);
  if (auto *letter = platform::ui::ControlAs<QPushButton>(this, kPrintLetter))
    connect(letter, &QPushButton::clicked, this, &CResponseDlg::PrintLetterRequested);
  responses::ui::Attach(this);
  // Needs fullListGeometry_ from above, because the summary table takes the same place as the
  // list.
  BuildBatchControls();

  picture_ = new CLinkStateButton(this);
  QSize opening = size();
  if (picture_->Attach(this, kPicture)) {
    // The picture grows to twice the icon size; the window grows with it rather than cut
    // off its frame and shadow.
    const int bottom = picture_->Control()->geometry().bottom() + 1 + 4;
    opening.setHeight(std::max(opening.height(), bottom));
  }
  // Comes after the controls are built and the picture has been enlarged, since the positions
  // recorded here are the base for every later resize.
  KeepLayoutWhenResized(opening);

  if (owner)
    move(owner->mapToGlobal(owner->contentsRect().topLeft()));
  // Qt must not delete the window on close, as a close during a running batch only cancels;
  // ButtonTwo deletes it when it is really finished.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CResponseDlg::~CResponseDlg() = default;

QStringList CResponseDlg::Lines() const {
  QStringList lines;
  if (!list_)
    return lines;
  lines.reserve(list_->count());
  for (int i = 0; i < list_->count(); ++i)
    lines << list_->item(i)->text();
  return lines;
}

// The caption of the close button is the running state itself. ShowReply(-1) and BeginNestedRun
// set it to Cancel and FinishBatch sets it to OK, so changing that text anywhere else also changes
// what ButtonTwo and OnListDoubleClicked do.
bool CResponseDlg::BatchRunning() const {
  return platform::ui::ControlText(this, kCloseButton) == kCancelText;
}

// Index -1 opens the window in its running state and then shows reply 0. The result is false only
// when a reply has a signature section that cannot be decoded; an index without a record empties
// the list and still returns true.
bool CResponseDlg::ShowReply(int index) {
  if (index == -1) {
    show();
    platform::ui::SetControlText(this, kCloseButton, kCancelText);
    platform::ui::EnableControl(this, kCloseButton, true);
    platform::ui::EnableControl(this, kPrevious, false);
    platform::ui::EnableControl(this, kNext, false);
    if (kind_ == responses::ReplyKind::Tracking)
      platform::ui::EnableControl(this, kPrintLetter, false);
    index = 0;
  }
  currentIndex_ = index;
  if (kind_ == responses::ReplyKind::Tracking)
    platform::ui::SetControlText(this, kSignatureLabel, QString());
  if (list_)
    list_->clear();

  const std::optional<responses::ResponseRecord> record =
      savedBytes_ ? responses::FindRecord(*savedBytes_, index) : responses::OpenRecord(index);
  if (!record) {
    // Without this the image of the reply shown before would stay over an empty list.
    DiscardSignature();
    update();
    return true;
  }
  currentNumber_ = record->number;
  ShowNoteOrCompleted();
  const responses::ReplyDisplay display =
      responses::LayoutReply(kind_, record->number, record->body);
  if (list_)
    list_->addItems(display.lines);
  if (display.signatureSection)
    return ReceiveSignature(*display.signatureSection);
  DiscardSignature();
  update();
  return true;
}

void CResponseDlg::DiscardSignature() {
  // The signature is held in two forms, runs for painting and printing and a bitmap for the
  // actions on the box; both must be cleared together or the actions would offer an image that is
  // no longer shown.
  signature_.reset();
  signatureBitmap_ = QImage();
  // An empty box would only hide the lines of a reply that has no signature.
  platform::ui::ShowControl(this, kSignatureBox, false);
  platform::ui::ShowControl(this, kSignatureLabel, false);
  FitListAboveSignature(false);
}

void CResponseDlg::FitListAboveSignature(bool signatureShown) {
  // While the signature box covers the lower part of the list, the list ends above it, so
  // that every line can still be scrolled into view.
  QWidget *label = platform::ui::Control(this, kSignatureLabel);
  if (!list_ || !label)
    return;
  // Starts from the full rectangle each time, so repeated calls do not shrink the list further.
  // With the label at y 170 the list ends at row 169; the minimum keeps a list that already ends
  // higher from growing.
  QRect geometry = fullListGeometry_;
  if (signatureShown)
    geometry.setBottom(std::min(geometry.bottom(), label->y() - 1));
  list_->setGeometry(geometry);
}

// Shows the box and decodes the section into both forms of the signature. On failure it tells the
// user and returns false, which ShowReply passes on to its caller.
bool CResponseDlg::ReceiveSignature(const QByteArray &section) {
  show();
  platform::ui::EnableControl(this, kCloseButton, true);
  for (int id : {kSignatureBox, kSignatureLabel}) {
    platform::ui::ShowControl(this, id, true);
    platform::ui::EnableControl(this, id, true);
  }
  FitListAboveSignature(true);
  platform::ui::SetControlText(this, kSignatureLabel, QStringLiteral("Receiving Image..."));
  update();

  // Cleared before decoding, so that a failure leaves a blank canvas and not the signature of
  // another reply.
  signature_.reset();
  signatureBitmap_ = QImage();
  const std::optional<QByteArray> image = responses::DecodeSignatureSection(section);
  if (!image) {
    if (signatureCanvas_)
      signatureCanvas_->update();
    platform::ShowMessage(QStringLiteral("No Image Available"),
                          QString::fromLatin1(platform::kDefaultCaption), platform::Buttons::Ok,
                          platform::Icon::None, this);
    return false;
  }
  platform::ui::SetControlText(this, kSignatureLabel, QStringLiteral("Signed For By :   "));
  update();

  signatureBitmap_ = responses::SignatureBitmap(*image);
  // The cast only changes the view from char to unsigned bytes. The span borrows the memory of
  // image, which lives until the end of this method, while the result holds its runs in a vector
  // of its own.
  signature_ =
      responses::DecodeT4(std::span(reinterpret_cast<const std::uint8_t *>(image->constData()),
                                    static_cast<std::size_t>(image->size())));
  DrawSignature(nullptr, 0, 0);
  return true;
}

// With a printer the runs are drawn at once, offset by x0 and y0. A null printer means the screen,
// where the offsets are not used and only a repaint is scheduled; PaintSignature does the drawing
// later. The result is true only for a complete image, although the runs decoded before an error
// are drawn as well.
bool CResponseDlg::DrawSignature(platform::PrintDevice *printer, int x0, int y0) {
  if (!signature_)
    return false;
  const bool complete = signature_->outcome == responses::T4Outcome::Complete;
  if (printer) {
    responses::DrawSignatureRuns(*printer, *signature_, x0, y0);
    return complete;
  }
  if (signatureCanvas_)
    signatureCanvas_->update();
  if (signature_->outcome == responses::T4Outcome::Truncated)
    SetRedraw(false);
  return complete;
}

void CResponseDlg::PaintSignature(QPainter &painter) {
  if (!signature_)
    return;
  const QRect clip = painter.viewport();
  for (const responses::T4Run &run : signature_->runs) {
    if (run.y > clip.bottom())
      break; // runs come line by line, top down
    // A run to the right of the visible area is skipped but does not end the loop, because the
    // next scan line starts again from the left.
    if (run.x <= clip.right())
      painter.fillRect(run.x, run.y, run.length, 1, Qt::black);
  }
}

void CResponseDlg::SetRedraw(bool on) {
  redrawEnabled_ = on;
}

// A second note for the same index replaces the first. The text appears when that reply is shown
// and the batch has finished.
void CResponseDlg::NoteReply(int index, const QString &note) {
  notes_.insert(index, note);
}

void CResponseDlg::ShowNoteOrCompleted() {
  if (notes_.isEmpty() || total_ == 0)
    return; // while the batch runs, the status line is its progress
  // Once there are notes, a reply without one gets the standard text, so that the note of the
  // reply shown before does not linger. With no notes at all the status line is left as it is.
  platform::ui::SetControlText(this, kStatusLine,
                               notes_.value(currentIndex_, QStringLiteral("Inquiries Completed")));
}

// Ends the running state: sets the total, turns the close button back to OK, and derives from the
// bytes of the whole batch what the summary, export and save buttons work on.
void CResponseDlg::FinishBatch(int total) {
  platform::ui::EnableControl(this, kNext, total > 1);
  platform::ui::EnableControl(this, kPrintLetter, inquiryType_ == 0);
  // Must be set before SetCounter, which prints it, and before ShowNoteOrCompleted, which does
  // nothing while it is 0.
  total_ = total;
  SetCounter();
  platform::ui::SetControlText(this, kStatusLine, QStringLiteral("Inquiries Completed"));
  ShowNoteOrCompleted();
  platform::ui::SetControlText(this, kCloseButton, kOkText);
  platform::ui::EnableControl(this, kCloseButton, true);
  platform::ui::EnableControl(this, kPrevious, false);
  platform::ui::EnableControl(this, kPrint, true);

  // The batch as a whole: its summary, and the bytes that Save As keeps.
  const QByteArray bytes = savedBytes_
                               ? *savedBytes_
                               : platform::ReadWholeFile(responses::ResponseFileNativePath(),
                                                         responses::kMaxSavedBatchBytes)
                                     .value_or(QByteArray());
  const QList<responses::SummaryRow> rows = responses::SummarizeBatch(kind_, bytes);
  // Each delivered number is kept once, in row order. If AB1 appears in two delivered rows and CD2
  // is not delivered, the list holds just AB1.
  deliveredNumbers_.clear();
  for (const responses::SummaryRow &row : rows)
    if (row.status == responses::ParcelStatus::Delivered &&
        !deliveredNumbers_.contains(row.number.toLatin1()))
      deliveredNumbers_ << row.number.toLatin1();
  if (summary_)
    summary_->SetRows(rows);
  // A batch can be saved only if its bytes hold exactly the expected number of records. With a
  // total of 3 and only 2 well-formed records, or bytes that could not be read, batch_ stays empty
  // and the save button disabled.
  batch_.reset();
  if (total > 0 && responses::CountWellFormedRecords(bytes) == total)
    batch_ = responses::SavedBatch{inquiryType_, bytes};
  platform::ui::EnableControl(this, kSummaryButton, !rows.isEmpty());
  platform::ui::EnableControl(this, kExportButton, !rows.isEmpty());
  platform::ui::EnableControl(this, kSaveBatchButton, batch_.has_value());
  // A batch opened from a file does not replace the last one noted for the main window.
  if (batch_ && !IsReadOnly())
    responses::ui::NoteShownBatch(*batch_);
}

NestedTracking *CResponseDlg::savedBatchTracking = nullptr;

// Applies to windows that OpenSaved creates afterwards; one that is already open keeps the pointer
// it was given.
void CResponseDlg::SetSavedBatchTracking(NestedTracking *tracking) {
  savedBatchTracking = tracking;
}

CResponseDlg *CResponseDlg::OpenSaved(const responses::SavedBatch &batch, const QString &fileName,
                                      QWidget *owner) {
  auto *window = new (std::nothrow) CResponseDlg(batch.inquiryType, {}, owner);
  if (window == nullptr) {
    platform::ui::ShowOutOfMemory();
    return nullptr;
  }
  // Set before ShowReply, which would otherwise look for the reply in the response file of the
  // current batch.
  window->savedBytes_ = batch.responseBytes;
  window->savedName_ = fileName;
  window->setWindowTitle(QStringLiteral("RESPONSE - ") + fileName);
  window->ShowReply(-1);
  // Follows ShowReply(-1) directly, since there is no host to wait for; this takes the window out
  // of the running state that call put it in.
  window->FinishBatch(responses::CountWellFormedRecords(batch.responseBytes).value_or(0));
  // The letter and a package's tracking are requests of their own: they dial as any does.
  window->nested_ = savedBatchTracking;
  // Written last, because FinishBatch puts its own text on the status line.
  platform::ui::SetControlText(window, kStatusLine, QStringLiteral("Saved batch ") + fileName);
  return window;
}

void CResponseDlg::BuildBatchControls() {
  if (list_)
    list_->setAccessibleName(QStringLiteral("Reply"));
  summary_ = new responses::ui::CBatchSummaryView(this);
  summary_->setGeometry(fullListGeometry_);
  summary_->hide();
  // A row stands for a package; several packages may share one reply.
  connect(summary_, &responses::ui::CBatchSummaryView::RowActivated, this, [this](int row) {
    if (row >= 0 && row < summary_->Rows().size())
      GoToReply(summary_->Rows()[row].reply);
  });
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kSummaryButton))
    connect(button, &QPushButton::clicked, this, &CResponseDlg::ToggleSummary);
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kSaveBatchButton))
    connect(button, &QPushButton::clicked, this, &CResponseDlg::SaveBatch);
  if (auto *button = platform::ui::ControlAs<QPushButton>(this, kExportButton))
    connect(button, &QPushButton::clicked, this, &CResponseDlg::ExportSummary);
  // Keys for the same, working while their button can be pressed.
  const auto byKey = [this](QKeySequence key, int button) {
    auto *shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this, button] {
      if (auto *b = platform::ui::ControlAs<QPushButton>(this, button); b && b->isEnabled())
        b->click();
    });
  };
  byKey(QKeySequence(Qt::CTRL | Qt::Key_Tab), kSummaryButton);
  byKey(QKeySequence::Save, kSaveBatchButton);
}

bool CResponseDlg::SummaryShown() const {
  // Asks whether the table itself was hidden, not whether it can be seen, so the answer also holds
  // while the whole window is not on screen.
  return summary_ && !summary_->isHidden();
}

void CResponseDlg::ToggleSummary() {
  ShowSummary(!SummaryShown());
}

// Swaps the list and the summary in the same rectangle. The signature box and label would lie over
// the table, so they are hidden with the list and come back only if they were shown before. The
// early return also protects that memory: a second call with true would find the box already
// hidden and record false.
void CResponseDlg::ShowSummary(bool shown) {
  if (!summary_ || !list_ || shown == SummaryShown())
    return;
  QWidget *box = platform::ui::Control(this, kSignatureBox);
  if (shown)
    signatureShownUnderSummary_ = box && !box->isHidden();
  summary_->setGeometry(fullListGeometry_);
  summary_->setVisible(shown);
  list_->setVisible(!shown);
  for (int id : {kSignatureBox, kSignatureLabel})
    platform::ui::ShowControl(this, id, !shown && signatureShownUnderSummary_);
  platform::ui::SetControlText(this, kSummaryButton, shown ? kSingleReplyText : kSummaryText);
  if (shown)
    summary_->setFocus(Qt::OtherFocusReason);
  else
    list_->setFocus(Qt::OtherFocusReason);
}

void CResponseDlg::GoToReply(int index) {
  // The total is 0 until the batch has finished, so a request made before that is ignored.
  if (index < 0 || index >= total_)
    return;
  // The list comes back first, with the old state of the signature box; ShowReply then decides
  // afresh whether the new reply has a signature. The other way round, the remembered state would
  // override that decision.
  ShowSummary(false);
  SetRedraw(true);
  ShowReply(index);
  SetCounter();
  // Of three replies, index 1 enables both buttons, index 0 only Next and index 2 only Previous.
  platform::ui::EnableControl(this, kPrevious, currentIndex_ > 0);
  platform::ui::EnableControl(this, kNext, currentIndex_ + 1 < total_);
  if (list_)
    list_->setFocus(Qt::OtherFocusReason);
}

void CResponseDlg::SaveBatch() {
  if (!batch_)
    return;
  // A saved batch suggests the name it was opened under, and a live one a name made from its
  // inquiry type and today's date.
  responses::ui::SaveBatchAs(
      this, *batch_,
      IsReadOnly() ? savedName_
                   : responses::DefaultSavedBatchName(inquiryType_, platform::Today()));
}

void CResponseDlg::ExportSummary() {
  if (!summary_ || summary_->Rows().isEmpty())
    return;
  const QString name =
      IsReadOnly() ? savedName_ : responses::DefaultSavedBatchName(inquiryType_, platform::Today());
  // Only the last suffix is replaced, so a name such as a.b.dat suggests a.b.csv.
  responses::ui::ExportSummaryCsv(this, responses::SummaryCsv(summary_->Rows()),
                                  QFileInfo(name).completeBaseName() + QStringLiteral(".csv"));
}

// Puts the window into the same running state as ShowReply(-1), but with an empty list instead of
// the first reply.
void CResponseDlg::BeginNestedRun() {
  show();
  // Down and to the right of the window it was started from, which stays visible beneath.
  if (const QWidget *below = parentWidget(); below != nullptr && below->isVisible()) {
    // The offset is two text lines in each direction, for example 28 pixels with a font 14 pixels
    // high.
    const int step = 2 * fontMetrics().height();
    move(below->frameGeometry().topLeft() + QPoint(step, step));
  }
  platform::ui::SetControlText(this, kCloseButton, kCancelText);
  platform::ui::EnableControl(this, kCloseButton, true);
  platform::ui::EnableControl(this, kPrevious, false);
  platform::ui::EnableControl(this, kNext, false);
  if (list_)
    list_->clear();
}

void CResponseDlg::SetCounterText(const QString &text) {
  platform::ui::SetControlText(this, kCounter, text);
}

void CResponseDlg::SetCounter() {
  // The index counts from 0 and the text from 1, so index 0 of three replies reads as 1 of 3.
  SetCounterText(QStringLiteral("Current : %1  Total : %2").arg(currentIndex_ + 1).arg(total_));
}

void CResponseDlg::ReportStatus(const QString &text) {
  // An empty report keeps the last text on the line.
  if (text.isEmpty())
    return;
  platform::ui::SetControlText(this, kStatusLine, text);
  if (picture_) {
    picture_->RepaintNow();
    picture_->Invalidate();
  }
}

void CResponseDlg::ShowLinkOnline() {
  hostlink::ui::ShowLinkOnline(this, kStatusLine, picture_);
}

void CResponseDlg::OnPrevious() {
  ShowSummary(false);
  if (currentIndex_ > 0) {
    SetRedraw(true);
    ShowReply(currentIndex_ - 1);
  }
  SetCounter();
  platform::ui::EnableControl(this, kPrevious, currentIndex_ > 0);
  platform::ui::EnableControl(this, kNext, true);
  // Previous may just have been disabled on reaching the first reply, and a disabled button cannot
  // keep the focus; Next is enabled at this point.
  platform::ui::FocusControl(this, kNext);
  if (signature_ && signatureCanvas_)
    signatureCanvas_->update();
}

void CResponseDlg::OnNext() {
  ShowSummary(false);
  if (currentIndex_ + 1 < total_) {
    SetRedraw(true);
    ShowReply(currentIndex_ + 1);
  }
  SetCounter();
  const bool more = currentIndex_ + 1 < total_;
  platform::ui::EnableControl(this, kNext, more);
  platform::ui::EnableControl(this, kPrevious, true);
  // The focus stays on Next so that it can be pressed again, and moves to Previous at the last
  // reply, where Next is disabled.
  platform::ui::FocusControl(this, more ? kNext : kPrevious);
  if (signature_ && signatureCanvas_)
    signatureCanvas_->update();
}

// The common end of Escape, the close box and the dialog's own accept. While the batch runs it
// asks for a cancel and leaves the window open; the caption changes to OK in FinishBatch, and only
// then does a further call close it.
void CResponseDlg::ButtonTwo() {
  if (BatchRunning()) {
    if (requestCancel_)
      requestCancel_();
    return;
  }
  alive_ = false;
  hide();
  // Deletion waits for the event loop, because this can be called from an event handler of the
  // window or of one of its controls that has yet to return.
  deleteLater();
}

void CResponseDlg::reject() {
  ButtonTwo();
}
void CResponseDlg::accept() {
  ButtonTwo();
}

void CResponseDlg::closeEvent(QCloseEvent *event) {
  // Cleared even when a batch is still running and the window therefore stays, whereas reject and
  // accept leave it set in that case.
  alive_ = false;
  event->ignore(); // button 2 decides whether the window goes
  ButtonTwo();
}

void CResponseDlg::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    platform::ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CResponseDlg::moveEvent(QMoveEvent *event) {
  QDialog::moveEvent(event);
  if (signature_ && signatureCanvas_)
    signatureCanvas_->update();
}

// The tests run in a fixed order: the event type makes the cast to QKeyEvent valid, and
// isWidgetType does the same for the cast to QWidget. Returning true keeps the control from also
// running its own copy, which would overwrite the clipboard.
bool CResponseDlg::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy) && watched->isWidgetType() &&
      (watched == list_ || isAncestorOf(static_cast<QWidget *>(watched)))) {
    CopyFrom(static_cast<QWidget *>(watched));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
// Blanks at the start are kept, since they carry the column layout of a line: "  AB  " becomes "
// AB".
QString WithoutTrailingBlanks(const QString &line) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1].isSpace())
    --end;
  return line.left(end);
}
} // namespace

void CResponseDlg::CopyFrom(QWidget *focus) {
  // A box with text of its own (the signature label) gives its selection, or all of it.
  if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
    const QString text = edit->hasSelectedText() ? edit->selectedText() : edit->text();
    QApplication::clipboard()->setText(WithoutTrailingBlanks(text));
    return;
  }
  CopySelection();
}

// Takes the selected lines from top to bottom, whatever order they were selected in, or the whole
// reply when nothing is selected. Each line ends with a line feed, the last one included, so A and
// B are copied as A, line feed, B, line feed.
void CResponseDlg::CopySelection() {
  if (!list_)
    return;
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected())
      lines << WithoutTrailingBlanks(list_->item(i)->text());
  if (lines.isEmpty())
    for (const QString &line : Lines())
      lines << WithoutTrailingBlanks(line);
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CResponseDlg::KeepLayoutWhenResized(QSize opening) {
  // The template's size is the opening and smallest size; the list takes what the user
  // adds, the rule under it widens, and everything below moves down with the bottom edge.
  setMinimumSize(opening);
  // Lifts any upper limit on the size, without which the user could not enlarge the window.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(opening);
  openingSize_ = opening;
  // Records the direct children whose object name starts with c. The summary table is named
  // batchSummary and so is left out; resizeEvent gives it the list's full rectangle instead.
  for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (child->objectName().startsWith(QLatin1Char('c')))
      openingGeometry_.insert(child, child->geometry());
  setSizeGripEnabled(true);
}

void CResponseDlg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  // Both distances are measured from the opening size and applied to the opening positions, so
  // rounding or repeated resizing cannot add up. From 600 by 500 to 640 by 530 they are 40 and 30:
  // a button moves down 30, the black line moves down 30 and widens by 40, and the list grows by
  // both.
  const int dx = std::max(0, width() - openingSize_.width());
  const int dy = std::max(0, height() - openingSize_.height());
  for (auto it = openingGeometry_.cbegin(); it != openingGeometry_.cend(); ++it) {
    QWidget *child = it.key();
    const QRect opening = it.value();
    if (child == list_)
      continue;
    if (child->objectName() == QLatin1String("c-1"))
      child->setGeometry(opening.adjusted(0, dy, dx, dy));
    else
      child->move(opening.topLeft() + QPoint(0, dy));
  }
  if (list_) {
    // Runs after the loop, because fitting the list reads the position of the signature label,
    // which the loop has just moved.
    fullListGeometry_ = openingGeometry_.value(list_).adjusted(0, 0, dx, dy);
    FitListAboveSignature(platform::ui::Control(this, kSignatureBox) != nullptr &&
                          !platform::ui::Control(this, kSignatureBox)->isHidden());
    if (summary_)
      summary_->setGeometry(fullListGeometry_);
  }
}

void CResponseDlg::OnListDoubleClicked() {
  // Shipment replies only, and never while this window's own batch is still talking to the
  // host: the link must not be entered twice.
  if (inquiryType_ != 3 || !nested_ || !list_ || BatchRunning())
    return;
  QListWidgetItem *item = list_->currentItem();
  if (!item)
    return;
  const QString word = FirstWord(item->text());
  if (word.isEmpty())
    return;

  // These controls are blocked while the other package is tracked, so that no print, close or
  // second double-click starts from this window meanwhile. Their earlier states are kept for the
  // case that no tracking takes place.
  const int controls[] = {kPrintLetter, kPrint, kCloseButton, kReplyList};
  bool wasEnabled[std::size(controls)];
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    QWidget *control = platform::ui::Control(this, controls[i]);
    wasEnabled[i] = control && control->isEnabled();
    platform::ui::EnableControl(this, controls[i], false);
  }

  // This window may be deleted before TrackPackage returns. The guarded pointer is then null, and
  // the method must leave without touching any member.
  QPointer<CResponseDlg> self(this);
  const bool ran = nested_->TrackPackage(this, word);
  if (!self)
    return;
  if (!ran) {
    // Nothing ran, so each control goes back to exactly the state it had before.
    for (std::size_t i = 0; i < std::size(controls); ++i)
      platform::ui::EnableControl(this, controls[i], wasEnabled[i]);
    return;
  }
  // Print Letter is not enabled here: FinishBatch offers it for inquiry type 0 only, and this
  // point is reached with type 3.
  platform::ui::EnableControl(this, kPrint, true);
  platform::ui::EnableControl(this, kCloseButton, true);
  platform::ui::EnableControl(this, kReplyList, true);
  // Leaves no line selected, so that a copy afterwards takes the whole reply and not just the line
  // that was double-clicked.
  list_->clearSelection();
  list_->setCurrentItem(nullptr);
}
