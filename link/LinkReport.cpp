/*
 * Passes the link's progress to its owner as status calls, error texts and a trace. Failure texts
 * start as a copy of the default table; entry 31 and one detail line are then set for each object,
 * and cause_ decides whether the error box offers the log-on button. Trace and TraceRead both end
 * in WriteTrace, which feeds the file and the debug log, and they share heldReads_, the characters
 * that may yet turn out to be the password.
 */
#include "link/LinkReport.h"

#include "link/Line.h"
#include "link/LinkDetail.h"
#include "link/LinkProfile.h"
#include "platform/EventPump.h"
#include "platform/Logging.h"
#include "platform/MessageBox.h"

#include <cstring>

namespace hostlink {

namespace {

// Link waits under way that let events through; one count for each thread, as a command
// let through comes from that thread's own event loop.
thread_local int waitsLettingEventsThrough = 0;

// Opens Network Log-on for the error box; one for the program.
LinkReport::NetworkLogOnOpener networkLogOnOpener;

} // namespace

// A count, not a flag: when a wait runs inside another, the end of the inner one leaves Busy true.
detail::EventsLetThrough::EventsLetThrough() {
  ++waitsLettingEventsThrough;
}

detail::EventsLetThrough::~EventsLetThrough() {
  --waitsLettingEventsThrough;
}

LinkReport::LinkReport(QObject *owner, Line &line)
    : owner_(owner), line_(line), errorText_(DefaultLinkErrorText()) {
  {
    const QString path = line.Profile().TracePath();
    if (!path.isEmpty()) {
      // A new file, its owner's only from the first byte: an old trace (or a link put in
      // its place) is replaced, never written through.
      QFile::remove(path);
      auto file = std::make_unique<QFile>(path);
      // NewOnly fails if something stands at the path again after the remove; trace_ then stays
      // null and no file is written.
      if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        trace_ = std::move(file);
    }
  }
}

LinkReport::~LinkReport() {
  FlushHeldReads();
}

void LinkReport::ReportStatus(int state, const QString &text) {
  if (statusReport_)
    statusReport_(state, text);
}

int LinkReport::GetModemState() {
  return line_.ModemState();
}

// Decided from the default table, not this object's copy: 0 and negative codes keep the link, and
// a code of 42 or more ends it.
bool LinkReport::KeepsLink(int code) {
  if (code <= 0)
    return true;
  if (code >= LinkCode::Count)
    return false;
  return DefaultLinkErrorText()[static_cast<std::size_t>(code)].keepLink != 0;
}

QString LinkReport::ErrorText(int code) const {
  if (code < 0 || code >= LinkCode::Count)
    return QString();
  const QString text = QString::fromLatin1(errorText_[static_cast<std::size_t>(code)].text);
  if (code == detailCode_ && !detail_.isEmpty())
    return text + QLatin1Char('\n') + detail_;
  return text;
}

void LinkReport::SetErrorDetail(int code, const QString &detail) {
  detailCode_ = code;
  detail_ = detail;
}

void LinkReport::SetHostErrorText(const QByteArray &text) {
  // A detail set for the old text would be shown under the new one, so callers set the detail
  // after this call, not before.
  if (detailCode_ == LinkCode::HostError)
    SetErrorDetail(0, QString());
  LinkErrorEntry &entry = errorText_[LinkCode::HostError];
  // Clearing all 81 bytes and copying at most 80 leaves the zero that ErrorText needs to find the
  // end.
  std::memset(entry.text, 0, sizeof entry.text);
  const QByteArray cut = text.left(detail::kMaxErrorText);
  std::memcpy(entry.text, cut.constData(), static_cast<std::size_t>(cut.size()));
}

LinkReport::NetworkLogOnOpener LinkReport::SetNetworkLogOnOpener(NetworkLogOnOpener opener) {
  std::swap(networkLogOnOpener, opener);
  return opener;
}

bool LinkReport::CallsForNetworkLogOn(int code) const {
  // Code 31 covers several failures, so the cause has to tell them apart.
  return code == LinkCode::HostError &&
         (cause_ == LinkCause::NetworkLogOnNotSetUp || cause_ == LinkCause::NetworkLogOnRefused);
}

void LinkReport::ShowErrorBox(int code, const QString &text, QObject *parent) {
  if (!CallsForNetworkLogOn(code) || !networkLogOnOpener) {
    platform::ShowMessage(text, QStringLiteral("ERROR"), platform::Buttons::Ok,
                          platform::Icon::Error, parent);
    return;
  }
  const platform::Answer answer =
      platform::ShowMessageWithAction(text, QStringLiteral("ERROR"), platform::Icon::Error, parent,
                                      QStringLiteral("&Network Log-on..."));
  if (answer == platform::Answer::Action)
    networkLogOnOpener(parent);
}

void LinkReport::PumpOneMessage() {
  detail::EventsLetThrough waiting;
  platform::PumpOneMessage(owner_.data());
}

bool LinkReport::Busy() {
  return waitsLettingEventsThrough > 0;
}

namespace {

// Standard error gets one line per entry (each begins with CR LF and a capital letter),
// control characters written as escapes.
void LogTraceEntries(const QByteArray &entries) {
  QString line;
  const auto emitLine = [&line] {
    if (!line.isEmpty())
      qCDebug(platform::LinkLog).noquote() << line;
    line.clear();
  };
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const char c = entries[i];
    // A CR LF before a capital starts a new entry and is dropped; before anything else it is
    // written out as \r\n within the line.
    if (c == '\r' && i + 2 < entries.size() && entries[i + 1] == '\n' && entries[i + 2] >= 'A' &&
        entries[i + 2] <= 'Z') {
      emitLine();
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r')
      line += QLatin1String("\\r");
    else if (c == '\n')
      line += QLatin1String("\\n");
    else if (byte < 0x20 || byte >= 0x7F)
      line += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    else
      line += QLatin1Char(c);
  }
  // The last entry has no CR LF after it to send it off.
  emitLine();
}

} // namespace

bool LinkReport::TraceWanted() const {
  return trace_ != nullptr || platform::LinkLog().isDebugEnabled();
}

void LinkReport::WriteTrace(const QByteArray &entries) {
  if (trace_) {
    trace_->write(entries);
    trace_->flush();
  }
  if (platform::LinkLog().isDebugEnabled())
    LogTraceEntries(entries);
}

void LinkReport::Trace(const QByteArray &entry) {
  if (!TraceWanted())
    return;
  // Reads still held came before this entry and must be written before it.
  FlushHeldReads();
  WriteTrace(entry);
}

namespace {

QByteArray ReadEntry(char c) {
  return "\r\nREAD-C [" + QByteArray(1, c) + "] [" +
         QByteArray::number(static_cast<unsigned char>(c)) + "]";
}

QByteArray MaskedReadEntries(qsizetype count) {
  QByteArray entries;
  // 42 is the code of the asterisk, so a masked entry has the form of a real one.
  for (qsizetype i = 0; i < count; ++i)
    entries += "\r\nREAD-C [*] [42]";
  return entries;
}

} // namespace

void LinkReport::TraceRead(int c) {
  if (!TraceWanted())
    return;
  QByteArray entries;
  if (secret_.isEmpty()) {
    entries = ReadEntry(static_cast<char>(c));
  } else {
    heldReads_.append(static_cast<char>(c));
    // Drops characters from the front until the rest could start the password. With the secret aab
    // and the reads a, a, a, b, the third a releases the first one; b then completes aab, which
    // goes out as three masked entries.
    while (!heldReads_.isEmpty() && !secret_.startsWith(heldReads_)) {
      entries += ReadEntry(heldReads_.at(0));
      heldReads_.remove(0, 1);
    }
    if (heldReads_ == secret_) {
      entries += MaskedReadEntries(heldReads_.size());
      heldReads_.clear();
    }
  }
  if (entries.isEmpty())
    return;
  WriteTrace(entries);
}

void LinkReport::FlushHeldReads() {
  if (!TraceWanted() || heldReads_.isEmpty())
    return;
  // Cut short by another entry: the start of the password is still not shown.
  WriteTrace(MaskedReadEntries(heldReads_.size()));
  heldReads_.clear();
}

} // namespace hostlink
