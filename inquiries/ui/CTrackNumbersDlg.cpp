#include "inquiries/ui/CTrackNumbersDlg.h"

#include "inquiries/NumberLines.h"
#include "inquiries/picture/CLinkStateButton.h"
#include "inquiries/picture/StatusLine.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

struct Variant {
  int dialogId;
  int boxX;
  const char *label;
  const char *numberKind;
  qint16 inquiryType;
};

constexpr Variant kTracking{CTrackNumbersDlg::kTrackingDialogId, 10,
                            "Enter Up To 20 Tracking Numbers:", "Tracking Number",
                            kTrackingInquiry};
constexpr Variant kControl{CTrackNumbersDlg::kControlDialogId, 9,
                           "Enter Up To 20 Control Numbers:", "Control Number", kControlInquiry};

const Variant &VariantOf(bool controlNumbers) {
  return controlNumbers ? kControl : kTracking;
}

std::array<ControlSpec, 6> ControlsOf(const Variant &v) {
  using namespace platform::ui;
  return {{
      {CTrackNumbersDlg::kLabel, ControlKind::Static, v.label, 6, 3, 116, 10, kNoPrefix},
      {CTrackNumbersDlg::kNumberBox, ControlKind::Edit, "", v.boxX, 14, 114, 168,
       kMultiline | kUpperCase | kWantReturn},
      {CTrackNumbersDlg::kTrackButton, ControlKind::PushButton, "&Track", 130, 43, 47, 14},
      {CTrackNumbersDlg::kCancelButton, ControlKind::PushButton, "Cancel", 130, 66, 46, 14},
      {CTrackNumbersDlg::kPicture, ControlKind::PushButton, "", 133, 91, 41, 33,
       kDisabled | kNoTabStop},
      {CTrackNumbersDlg::kStatusLine, ControlKind::Static, "", 11, 191, 150, 9, kNoPrefix},
  }};
}

// The box neither scrolls nor takes more than it shows, so it must show a full batch:
// twenty lines. The text keeps the widest margin, up to the usual one, that leaves room for
// them inside the frame. Three margins are set aside, as the test for a full box counts the
// one below the last line twice.
void FitTwentyLines(QPlainTextEdit *box) {
  constexpr qreal kUsualMargin = 4;
  const qreal line = std::ceil(QFontMetricsF(box->font()).lineSpacing());
  const qreal room = box->contentsRect().height() - kMaxBatchNumbers * line;
  box->document()->setDocumentMargin(std::clamp(std::floor(room / 3), qreal(0), kUsualMargin));
}

} // namespace

CTrackNumbersDlg::CTrackNumbersDlg(const QString &title, bool controlNumbers, QWidget *parent)
    : QDialog(parent), title_(title), controlNumbers_(controlNumbers), batch_(this) {
  Build();
}

CTrackNumbersDlg::~CTrackNumbersDlg() = default;

QString CTrackNumbersDlg::NumberKind() const {
  return QString::fromLatin1(VariantOf(controlNumbers_).numberKind);
}

void CTrackNumbersDlg::Build() {
  const Variant &variant = VariantOf(controlNumbers_);
  const std::array<ControlSpec, 6> controls = ControlsOf(variant);
  platform::ui::DialogSpec spec;
  spec.id = variant.dialogId;
  spec.cx = 184;
  spec.cy = 203;
  spec.controls = controls;
  platform::ui::BuildDialog(this, spec);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(title_);

  box_ = platform::ui::ControlAs<QPlainTextEdit>(this, kNumberBox);
  if (box_ != nullptr) {
    // Long lines wrap inside the box; it never scrolls sideways.
    box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box_->setWordWrapMode(QTextOption::WrapAnywhere);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitTwentyLines(box_);
    // The first line stays at the top, wherever the caret goes.
    connect(box_, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
      if (dy != 0 && box_->verticalScrollBar()->value() != 0)
        box_->verticalScrollBar()->setValue(0);
    });
    box_->installEventFilter(this);
    connect(box_, &QPlainTextEdit::textChanged, this, [this] { text_ = box_->toPlainText(); });
  }
  if (auto *track = platform::ui::ControlAs<QPushButton>(this, kTrackButton)) {
    track->setAutoDefault(false);
    connect(track, &QPushButton::clicked, this, &CTrackNumbersDlg::Track);
  }
  if (auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton))
    cancel->setAutoDefault(false);

  picture_ = new CLinkStateButton(this);
  picture_->Attach(this, kPicture);
  batch_.SetStatusListener([this](const QString &text) { ReportStatusText(text); });
}

void CTrackNumbersDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_)
    return;
  opened_ = true;
  highlightRule_ = kHighlightLastLine;
  linkpicture::ShowLinkOnline(this, kStatusLine, picture_);
  if (box_ != nullptr)
    box_->setFocus();
}

void CTrackNumbersDlg::ReportStatusText(const QString &text) {
  linkpicture::ReportStatusTo(this, kStatusLine, picture_, text);
}

bool CTrackNumbersDlg::eventFilter(QObject *watched, QEvent *event) {
  if (watched == box_ && event->type() == QEvent::FocusIn)
    HighlightOnFocus();
  return QDialog::eventFilter(watched, event);
}

void CTrackNumbersDlg::HighlightOnFocus() {
  text_ = box_->toPlainText();
  if (highlightRule_ == kCaretAtEnd) {
    QTextCursor cursor = box_->textCursor();
    cursor.movePosition(QTextCursor::End);
    box_->setTextCursor(cursor);
    highlightRule_ = kHighlightLastLine;
    return;
  }
  SelectLine(highlightRule_);
}

void CTrackNumbersDlg::SelectLine(int line) {
  const TextSpan span = LineSpan(text_, line);
  QTextCursor cursor = box_->textCursor();
  cursor.setPosition(span.start);
  cursor.setPosition(span.end, QTextCursor::KeepAnchor);
  box_->setTextCursor(cursor);
}

void CTrackNumbersDlg::Track() {
  if (busy_ || box_ == nullptr)
    return;
  text_ = box_->toPlainText();
  if (!text_.endsWith(u'\n')) {
    text_ += u'\n';
    box_->setPlainText(text_);
  }

  const NumberLinesCheck check = CheckNumberLines(text_, NumberKind());
  if (!check.Passed()) {
    platform::ShowMessage(check.message, QString::fromLatin1(platform::kDefaultCaption),
                          platform::Buttons::Ok, platform::Icon::None, this);
    box_->setPlainText(text_);
    highlightRule_ = check.failedLine;
    SelectLine(check.failedLine);
    box_->setFocus();
    return;
  }

  highlightRule_ = kCaretAtEnd;
  batch_.ClearNumbers();
  const QList<QByteArray> numbers = SplitNumberLines(text_);
  for (int i = 0; i < numbers.size(); ++i)
    batch_.SetNumber(i, numbers[i]);

  if (RunBatch()) {
    text_.clear();
    box_->clear();
  }

  platform::ui::FocusControl(this, kCancelButton);
  QTimer::singleShot(0, this, [this] {
    if (box_ != nullptr)
      box_->setFocus();
  });
}

bool CTrackNumbersDlg::RunBatch() {
  auto *cancel = platform::ui::ControlAs<QPushButton>(this, kCancelButton);
  busy_ = true;
  platform::ui::EnableControl(this, kNumberBox, false);
  platform::ui::EnableControl(this, kTrackButton, false);
  if (cancel != nullptr) {
    cancel->setDefault(true);
    cancel->setFocus();
  }
  repaint();

  const int result = batch_.Run(VariantOf(controlNumbers_).inquiryType, 0, QByteArray());

  if (cancel != nullptr)
    cancel->setDefault(false);
  platform::ui::EnableControl(this, kCancelButton, true);
  platform::ui::EnableControl(this, kTrackButton, true);
  platform::ui::EnableControl(this, kNumberBox, true);
  busy_ = false;
  batch_.SetOwner(this);
  linkpicture::ShowLinkOnline(this, kStatusLine, picture_);
  return result == 1;
}

void CTrackNumbersDlg::reject() {
  if (busy_) {
    batch_.RequestCancel();
    return;
  }
  QDialog::reject();
}
