/*
 * Turns a fixed-width host reply into a printed one-page letter. CheckPodReply cuts the reply into
 * fields and decides whether it can be printed; PodLetterJob opens the printer for the first
 * printable reply, starts a new page for each later one and has DrawPodLetter fill it. Drawing
 * takes the service and driver-release wording from table files and returns the tables that were
 * read only in part, which the job collects and tells after a successful Finish. A started job
 * must be ended by Finish, because destroying it aborts it.
 */
#include "responses/PodLetter.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace responses {

namespace {

constexpr int kTableLineLimit = 79;
// Far beyond any table (a few dozen lines); what lies further is not read.
constexpr qint64 kTableByteLimit = 1 << 20;
// Columns count from 0: in "2, AB" the key stands at 3 and 4. With values starting at 21, a key
// can have at most 18 characters.
constexpr int kTableKeyColumn = 3;    // the fourth character
constexpr int kTableValueColumn = 21; // the twenty-second character
constexpr int kRuleLength = 60;

// Only trailing blanks go, so leading ones stay in the value. An all-blank field becomes empty,
// which the later isEmpty tests rely on.
QByteArray Field(const QByteArray &reply, int offset, int width) {
  QByteArray field = reply.mid(offset, width);
  while (field.endsWith(' '))
    field.chop(1);
  return field;
}

QByteArray Padded(const QByteArray &text, int width) {
  return text.leftJustified(width, ' ', false); // printf's %-Ns: never cut
}

QByteArray TwoDigits(qsizetype value) {
  return QByteArray::number(value).rightJustified(2, '0', false);
}

// Empty text counts as blank too.
bool IsBlank(const QByteArray &text) {
  for (char c : text)
    if (c != ' ')
      return false;
  return true;
}

// The value of the digits that lead the text (after blanks), as atoi reads it.
bool LeadingNumberIsZero(const QByteArray &text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  // The first character that is no digit ends the number, so "00/00/00" is zero after its first
  // two characters while "01/05/27" is not. Text without leading digits also counts as zero.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (text[i] != '0')
      return false;
  return true;
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A word at the start of the text: followed by a blank or the end.
bool StartsWithWord(const QByteArray &text, const QByteArray &word) {
  // "DR" matches "DR PORCH" but not "DRAKE", which keeps a name from being read as a release code.
  // Comparing the sizes first keeps the index inside the text.
  return text.startsWith(word) && (text.size() == word.size() || text[word.size()] == ' ');
}

// The key length of an entry line, or 0 when the line is no entry.
int EntryKeyLength(const QByteArray &line) {
  const qsizetype comma = line.indexOf(',');
  // The comma must be at column 1 or 2, so the length has one or two digits and n stays below 100.
  if (comma <= 0 || comma >= kTableKeyColumn)
    return 0;
  int n = 0;
  for (qsizetype i = 0; i < comma; ++i) {
    if (line[i] < '0' || line[i] > '9')
      return 0;
    n = n * 10 + (line[i] - '0');
  }
  // The key must stand before the value column and inside the line.
  if (n <= 0 || kTableKeyColumn + n > kTableValueColumn || kTableKeyColumn + n > line.size())
    return 0;
  return n;
}

// Latin-1 gives one character per byte, so field widths stay the same after conversion.
QString Latin1(const QByteArray &bytes) {
  return QString::fromLatin1(bytes);
}

// The letter's line-by-line layout on one page.
class LetterWriter {
public:
  // The measures are taken once here and the device is held by reference, so it must outlive the
  // writer.
  explicit LetterWriter(platform::PrintDevice &device)
      : device_(device), metrics_(LineMetrics(device)),
        indentWidth_(device.FontMetrics().maxCharWidth), halfInchX_(device.DotsPerInchX() / 2) {}

  // Text at half an inch plus indent widest characters, on the current line.
  void Line(int indent, const QString &text) {
    device_.TextOut(halfInchX_ + indent * indentWidth_, line_ * metrics_.lineHeight, text);
    ++line_;
  }
  // Text at x on the current line, the line unchanged.
  void At(int x, const QString &text) { device_.TextOut(x, line_ * metrics_.lineHeight, text); }
  void Skip(int lines) { line_ += lines; }
  void SetLine(int line) { line_ = line; }
  int LinesPerPage() const { return metrics_.linesPerPage; }
  int LineHeight() const { return metrics_.lineHeight; }

private:
  platform::PrintDevice &device_;
  PrintLineMetrics metrics_;
  int indentWidth_;
  int halfInchX_;
  // Counts from 0; multiplied by the line height it gives the y of the next text.
  int line_ = 0;
};

void Tell(const QString &text, const char *caption, QObject *owner) {
  platform::ShowMessage(text, QString::fromLatin1(caption), platform::Buttons::Ok,
                        platform::Icon::None, owner);
}

} // namespace

// The parts add up to 4 + 2 + 10 + 2 + 10 + 1 + 2 + 40 = 71 only for a shipper number of at most
// 10 characters and a tracking number of at most 40, since Padded never cuts. The two-digit counts
// give the lengths before padding, 6 as "06".
QByteArray BuildPodRequest(const QByteArray &shipperNumber, const QByteArray &trackingNumber) {
  return QByteArray(kPodRecordCode) + TwoDigits(shipperNumber.size()) + Padded(shipperNumber, 10) +
         "00" + QByteArray(10, ' ') + "T" + TwoDigits(trackingNumber.size()) +
         Padded(trackingNumber, 40);
}

std::optional<PodReply> CutPodReply(const QByteArray &reply) {
  // This check keeps every cut below inside the reply: the last field ends at 184 + 9 = 193.
  // Longer replies are accepted and their rest ignored. Characters 30 to 59 and 116 to 128,
  // counted from 0, are not used by the letter.
  if (reply.size() < kPodReplyLength)
    return std::nullopt;
  PodReply fields;
  fields.trackingNumber = Field(reply, 0, 30);
  fields.originationDate = Field(reply, 60, 8);
  fields.statusCode = Field(reply, 68, 4);
  fields.deliveryDate = Field(reply, 72, 8);
  fields.deliveryTime = Field(reply, 80, 5);
  fields.receivedBy = Field(reply, 85, 31);
  fields.serviceCode = Field(reply, 129, 3);
  fields.deliveryAddress = Field(reply, 132, 30);
  fields.deliveryCity = Field(reply, 162, 20);
  fields.deliveryState = Field(reply, 182, 2);
  fields.deliveryZip = Field(reply, 184, 9);
  return fields;
}

TableLookup LookupTableFile(const QString &systemPath, const QByteArray &key, int valueLimit) {
  TableLookup result;
  const platform::LinesRead read = platform::VisitLines(
      platform::ResolvePath(systemPath), kTableLineLimit, kTableByteLimit,
      [&](const QByteArray &line) {
        // Returning false stops the reading, true goes on to the next line. This test comes before
        // the comment test, so even "#  EOF" ends the table.
        if (line.mid(kTableKeyColumn, 3) == "EOF")
          return false;
        if (line.isEmpty() || line.startsWith('#'))
          return true;
        const int n = EntryKeyLength(line);
        // The entry decides how much of the key is compared: "2, AB" matches the key "ABC". The
        // first match wins, so a short entry hides a longer one further down. A key shorter than
        // the entry's never matches.
        if (n == 0 || key.size() < n || line.mid(kTableKeyColumn, n) != key.left(n))
          return true;
        result.found = true;
        // A line that ends before the value column still counts as found, with an empty value, so
        // callers test the value as well.
        result.value = line.mid(kTableValueColumn).left(valueLimit);
        return false;
      });
  // Kept apart from found because ReceiverLine treats a table it could not read differently from a
  // key that is not listed.
  result.fileFound = read.status == platform::FileRead::Status::Ok;
  result.cut = read.cut;
  return result;
}

QString LetterDate(QDate date) {
  static const std::array<const char *, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // An invalid QDate has month 0; clamping makes it January instead of indexing before the array.
  const int month = std::clamp(date.month(), 1, 12);
  return QStringLiteral("%1 %2, %3")
      .arg(QString::fromLatin1(kMonths[static_cast<std::size_t>(month - 1)]))
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QString> ReceiverLine(const QByteArray &receivedBy, const QString &driverTablePath,
                                    bool *tableCut) {
  if (receivedBy.isEmpty())
    return std::nullopt;
  // How many leading characters to drop before the table lookup, -1 when the text is no release
  // code. "DRIVER RELEASE PORCH", "DR PORCH" and "LEFT AT PORCH" all give the key "PORCH" with 15,
  // 3 and 8; with 0 the whole text is the key.
  int skip = -1;
  if (receivedBy.startsWith("DRIVER RELEASE"))
    skip = 15;
  else if (StartsWithWord(receivedBy, "DR"))
    skip = 3;
  else if (StartsWithWord(receivedBy, "LEFT"))
    skip = 8;
  else if (receivedBy.startsWith("MET ") || receivedBy.startsWith("MC "))
    skip = 0;
  if (skip < 0)
    return QStringLiteral("Received by ............. %1").arg(Latin1(receivedBy), -30);

  const QString released = QStringLiteral("Released by Driver at your customer's location");
  // A bare "DR" is shorter than its skip of 3, so there is nothing to look up and the general
  // wording is used without opening the table.
  if (receivedBy.size() < skip)
    return released;
  const TableLookup place =
      LookupTableFile(driverTablePath, receivedBy.mid(skip), kDriverReleaseValueLimit);
  // Not set on the earlier returns, so the caller has to start it as false.
  if (tableCut)
    *tableCut = place.cut;
  // An unreadable table suppresses the line altogether, while an unlisted key, or a value not
  // starting with a letter or digit, falls back to the general wording.
  if (!place.fileFound)
    return std::nullopt;
  if (place.found && !place.value.isEmpty() && IsAsciiAlnum(place.value[0]))
    return QStringLiteral("Left ........... %1").arg(Latin1(place.value));
  return released;
}

QImage LetterheadBitmap() {
  QImage image(kLetterheadWidth, kLetterheadHeight, QImage::Format_RGB32);
  // If the artwork cannot be loaded, this white ground is what remains, and the letter gets a
  // blank letterhead.
  image.fill(Qt::white);
  QSvgRenderer artwork(QStringLiteral(":/bitmaps/120.svg"));
  if (artwork.isValid()) {
    QPainter painter(&image);
    artwork.render(&painter, QRectF(0, 0, kLetterheadWidth, kLetterheadHeight));
  }
  // Threshold conversion turns each pixel plainly black or white, without a dither pattern.
  return image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}

QStringList DrawPodLetter(platform::PrintDevice &device, const PodReply &reply,
                          const LetterInputs &in) {
  QStringList cutTables;
  const int dpiX = device.DotsPerInchX();
  const int dpiY = device.DotsPerInchY();
  const int pageWidth = device.PageWidth();
  const QString rule(kRuleLength, QLatin1Char('_'));
  LetterWriter letter(device);

  // Letterhead across the page between half-inch margins, an inch and a half high; the text
  // starts on the line that reaches its bottom edge.
  const int letterheadHeight = dpiY + dpiY / 2;
  device.StretchImage(QRect(dpiX / 2, 0, pageWidth - dpiX, letterheadHeight), in.letterhead);
  const int lineHeight = letter.LineHeight();
  letter.SetLine((letterheadHeight + lineHeight - 1) / lineHeight - 1);

  const QString date = LetterDate(in.today);
  // The measured width puts the end of the date on the right margin. At leaves the line unchanged,
  // so the skip below counts the date's own line and two blank ones.
  letter.At(pageWidth - dpiX / 2 - device.TextWidth(date), date);
  letter.Skip(1 + 2);

  if (in.customer) {
    const profile::UserProfile &customer = *in.customer;
    letter.Line(0, customer.Text(profile::ProfileField::Attention));
    letter.Line(0, customer.Text(profile::ProfileField::Company));
    letter.Line(0, customer.Text(profile::ProfileField::Address));
    letter.Line(0, QStringLiteral("%1 %2  %3")
                       .arg(customer.Text(profile::ProfileField::City),
                            customer.Text(profile::ProfileField::State),
                            customer.Text(profile::ProfileField::Zip)));
  } else {
    // As many lines as the address block takes, so the rest of the letter stands at the same
    // height without a customer.
    letter.Skip(4);
  }
  letter.Skip(2);

  letter.Line(0, QStringLiteral("Dear Customer,"));
  letter.Skip(2);
  letter.Line(5, QStringLiteral("This is in response to your request for delivery information"));
  letter.Line(5, QStringLiteral("concerning the shipment listed below."));
  letter.Line(5, rule);
  letter.Skip(1 + 1);

  const QByteArray &address = reply.deliveryAddress;
  // These host texts stand in place of an address. The block is then left out without skipping its
  // two lines, so what follows moves up.
  if (!IsBlank(address) && !address.startsWith("NO DELIVERY ADDRESS ON FILE") &&
      !address.startsWith("ADDRESS TABLE UNAVAILABLE") &&
      !address.startsWith("ADDRESS NOT AVAILABLE")) {
    const QString first = QStringLiteral("To: ") + Latin1(address);
    // "%s %2s  %-10s"; host text is joined, never used as a pattern
    const QString second = Latin1(reply.deliveryCity) + QLatin1Char(' ') +
                           Latin1(reply.deliveryState).rightJustified(2, QLatin1Char(' ')) +
                           QStringLiteral("  ") +
                           Latin1(reply.deliveryZip).leftJustified(10, QLatin1Char(' '));
    // Centres the first line on the 60-character rule: 30 characters give 30 - 15 = 15. At most 34
    // characters are possible, so this is never negative. The 5 added below is the rule's own
    // indent, and the further 4 is the length of "To: ".
    const int centre = kRuleLength / 2 - static_cast<int>(first.size()) / 2;
    letter.Line(centre + 5, first);
    letter.Line(centre + 9, second);
  }
  letter.Skip(1);

  letter.Line(5, QStringLiteral("Tracking Number.................. %1")
                     .arg(Latin1(reply.trackingNumber), -30));
  if (!IsBlank(reply.serviceCode)) {
    // Without the table only the service level is missing.
    const TableLookup service =
        LookupTableFile(in.serviceTablePath, reply.serviceCode, kServiceValueLimit);
    if (service.cut)
      cutTables << in.serviceTablePath;
    if (service.found && !IsBlank(service.value))
      letter.Line(
          5,
          QStringLiteral("Service Level.................... %1").arg(Latin1(service.value), -32));
  }
  if (!IsBlank(reply.originationDate) && !LeadingNumberIsZero(reply.originationDate))
    letter.Line(5, QStringLiteral("Origination Date................. %1")
                       .arg(Latin1(reply.originationDate), -8));
  letter.Line(5, rule);

  // With neither a receiver nor a delivery date the whole paragraph is left out. A delivery time
  // without a date is not printed.
  if (!reply.receivedBy.isEmpty() || !reply.deliveryDate.isEmpty()) {
    letter.Skip(2);
    letter.Line(5, QStringLiteral("According to our records, this parcel was:"));
    if (!reply.deliveryDate.isEmpty()) {
      const QString time = reply.deliveryTime.isEmpty()
                               ? QString()
                               : QStringLiteral("at ") +
                                     Latin1(reply.deliveryTime).leftJustified(5, QLatin1Char(' '));
      letter.Line(10, QStringLiteral("Delivered on ............ ") +
                          Latin1(reply.deliveryDate).leftJustified(8, QLatin1Char(' ')) +
                          QLatin1Char(' ') + time);
    }
    bool driverTableCut = false;
    if (const std::optional<QString> receiver =
            ReceiverLine(reply.receivedBy, in.driverTablePath, &driverTableCut))
      letter.Line(10, *receiver);
    if (driverTableCut)
      cutTables << in.driverTablePath;
  }
  letter.Skip(1);

  letter.Line(0, QStringLiteral("     Thank you for giving us the opportunity to serve you."));
  letter.Skip(1);
  const QString name = QStringLiteral("Qorvane");
  // Both signature lines start at this x, chosen so that the name ends at the right margin.
  const int signatureX = pageWidth - dpiX / 2 - device.TextWidth(name);
  letter.At(signatureX, QStringLiteral("Sincerely,"));
  letter.Skip(2);
  letter.At(signatureX, name);
  letter.Skip(1);

  // An absolute line, so the foot stays in place whichever optional blocks were printed above.
  letter.SetLine(letter.LinesPerPage() - 5);
  letter.Line(0, QStringLiteral("VLW1.0"));
  return cutTables;
}

LetterOutcome CheckPodReply(const QByteArray &reply, QObject *owner, PodReply *fieldsOut,
                            QString *why) {
  // With why given no box appears, and line breaks become blanks so that the message fits on one
  // line.
  const auto say = [owner, why](const QString &text, const char *caption) {
    if (why)
      *why = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    else
      Tell(text, caption, owner);
  };
  const std::optional<PodReply> fields = CutPodReply(reply);
  if (!fields) {
    say(QStringLiteral("The delivery information from the host is incomplete;\n"
                       "the letter cannot be printed."),
        "Message");
    return LetterOutcome::TooShort;
  }
  if (fields->statusCode == "NODL") {
    say(QStringLiteral("The Delivery Notification letter cannot be printed since\n"
                       "not all delivery information is available at this time"),
        "Message");
    return LetterOutcome::NotAvailable;
  }
  // The field is four characters wide; this matches "ERR " because CutPodReply removed the
  // trailing blank.
  if (fields->statusCode == "ERR") {
    // Without a host text no box is shown, but a caller that passed why still gets a general
    // wording.
    if (!fields->receivedBy.isEmpty() || why)
      say(fields->receivedBy.isEmpty() ? QStringLiteral("the host has no letter for it")
                                       : Latin1(fields->receivedBy),
          "Error");
    return LetterOutcome::HostError;
  }
  *fieldsOut = *fields;
  return LetterOutcome::Printed;
}

// The inputs are copied, but the customer profile and the owner are only pointed to and must
// outlive the job.
PodLetterJob::PodLetterJob(const LetterInputs &in, PrinterOpener open, QObject *owner)
    : in_(in), open_(std::move(open)), owner_(owner) {}

PodLetterJob::~PodLetterJob() {
  // Finish and Abandon clear started_, so a job that was ended or aborted is not aborted again
  // here.
  if (device_ && started_)
    device_->AbortJob();
}

LetterOutcome PodLetterJob::Add(const QByteArray &reply, QString *why) {
  PodReply fields;
  const LetterOutcome checked = CheckPodReply(reply, owner_, &fields, why);
  if (checked != LetterOutcome::Printed)
    return checked;
  // Tested after the reply, so an unprintable one still gets its own outcome once the printer has
  // failed. The failure was already told and is not shown again.
  if (failed_)
    return LetterOutcome::PrinterFailure;
  if (!started_) {
    device_ = open_ ? open_() : nullptr;
    if (!device_) {
      failed_ = true;
      Tell(QStringLiteral("No Default Printer Installed"), platform::kDefaultCaption, owner_);
      return LetterOutcome::PrinterFailure;
    }
    if (!device_->BeginJob(QString::fromLatin1(kLetterDocumentName))) {
      failed_ = true;
      Tell(QStringLiteral("Unable to start print job"), platform::kDefaultCaption, owner_);
      return LetterOutcome::PrinterFailure;
    }
    // Set only once BeginJob has succeeded, so a failed start is neither ended nor aborted. The
    // first letter uses the page that is open now; later ones close the last page and begin
    // another.
    started_ = true;
  } else if (!device_->EndPage() || !device_->BeginPage()) {
    return Abandon();
  }
  // Every letter may report the same table; keeping each name once gives one message per table at
  // the end.
  for (const QString &table : DrawPodLetter(*device_, fields, in_))
    if (!cutTables_.contains(table))
      cutTables_ << table;
  ++letters_;
  return LetterOutcome::Printed;
}

LetterOutcome PodLetterJob::Abandon() {
  device_->AbortJob();
  started_ = false;
  failed_ = true;
  // Aborting also discards the letters drawn earlier in the job, so none of them counts.
  letters_ = 0;
  Tell(QString::fromLatin1(kUnableToFinishJob), platform::kDefaultCaption, owner_);
  return LetterOutcome::PrinterFailure;
}

bool PodLetterJob::Finish() {
  // Nothing to end: true if no printer was needed, false after a failure whose message has already
  // been shown.
  if (!started_)
    return !failed_;
  started_ = false;
  if (!device_->EndPage() || !device_->EndJob()) {
    started_ = true;
    Abandon();
    return false;
  }
  // Held back until the job is out, and without effect on the result.
  for (const QString &table : cutTables_)
    Tell(QStringLiteral("%1 is longer than a letter table can be; the rest of it was ignored.")
             .arg(table),
         platform::kDefaultCaption, owner_);
  return true;
}

LetterOutcome PrintPodLetter(const QByteArray &reply, const LetterInputs &in,
                             const PrinterOpener &open, QObject *owner) {
  PodLetterJob job(in, open, owner);
  const LetterOutcome outcome = job.Add(reply);
  // A first letter that fails leaves no started job behind, so destroying the job aborts nothing.
  if (outcome != LetterOutcome::Printed)
    return outcome;
  return job.Finish() ? LetterOutcome::Printed : LetterOutcome::PrinterFailure;
}

} // namespace responses
