#pragma once
// Where the inquiry windows hand every reply they received, once it is safely in the
// response file, and where a tracking window may find a number that needs no call because
// its parcel was delivered. The program installs the tracking history here; with nothing
// installed the windows work as they always have.
#include <QByteArray>
#include <QString>

#include <optional>

namespace inquiries {

// Kinds beside the batch's inquiry types 0-3.
inline constexpr int kTimeInTransitReply = 4;

struct ReceivedReply {
  int kind = 0;    // the batch's inquiry type, or kTimeInTransitReply
  int subType = 0; // shipment tracking's sub-type
  QByteArray number;
  QByteArray body; // the bytes stored after the number line
};

// A reply answered from the history: the body as it was received, and how to mark it.
struct RememberedReply {
  QByteArray body;
  QString note; // "Delivered: from the history of 2026-12-24 10:15"
};

class ReplyHistory {
public:
  virtual ~ReplyHistory() = default;
  // Keeps a reply; never fails the caller (problems are the history's to report).
  virtual void Keep(const ReceivedReply &reply) = 0;
  // The stored reply of number when its latest entry of that kind says delivered.
  virtual std::optional<RememberedReply> Delivered(const QByteArray &number, int kind) = 0;
};

// Not owned; null removes it.
void SetReplyHistory(ReplyHistory *history);
ReplyHistory *InstalledReplyHistory();

// Keep through the installed history, when there is one.
void KeepReceivedReply(const ReceivedReply &reply);

} // namespace inquiries
