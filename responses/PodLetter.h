#pragma once
// The proof-of-delivery letter: the "PT24" request, its 193-character reply cut into
// fields, the two letter tables and the one-page letter drawn on a printer.
//
// Tables (DAT\SERVCODE.TBL, DAT\TIPSDR.TBL) are text files read line by line: a line whose
// characters 4 to 6 are "EOF" ends the table, "#" and empty lines are comments, and an entry
// is "<n>," with its n-character key starting at the fourth character and its value from the
// twenty-second character to the end of the line. Lines that do not parse are skipped. Only a
// regular file is a table, and only its first megabyte is read.
#include "platform/PrintDevice.h"
#include "profile/ProfileStore.h"
#include "responses/ReplyPrint.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace responses {

inline constexpr char kPodRecordCode[] = "PT24";
inline constexpr int kPodReplyLength = 193;
inline constexpr char kLetterDocumentName[] = "Velantra POD Letter";
inline constexpr char kServiceTablePath[] = "DAT\\SERVCODE.TBL";
inline constexpr char kDriverReleaseTablePath[] = "DAT\\TIPSDR.TBL";
inline constexpr int kServiceValueLimit = 34;
inline constexpr int kDriverReleaseValueLimit = 59;
inline constexpr int kLetterheadWidth = 1344;
inline constexpr int kLetterheadHeight = 288;

// The 71-character request: "PT24%02d%-10s00          T%02d%-40s".
QByteArray BuildPodRequest(const QByteArray &shipperNumber, const QByteArray &trackingNumber);

// The fields of the reply, each without its trailing blanks.
struct PodReply {
  QByteArray trackingNumber;
  QByteArray originationDate;
  QByteArray statusCode;
  QByteArray deliveryDate;
  QByteArray deliveryTime;
  QByteArray receivedBy;
  QByteArray serviceCode;
  QByteArray deliveryAddress;
  QByteArray deliveryCity;
  QByteArray deliveryState;
  QByteArray deliveryZip;
};
// Nothing when the reply holds fewer than 193 characters.
std::optional<PodReply> CutPodReply(const QByteArray &reply);

struct TableLookup {
  bool fileFound = false;
  bool found = false;
  QByteArray value; // cut to valueLimit characters
  bool cut = false; // the file goes on beyond what a table may hold; that rest was ignored
};
// The first entry whose key equals the first n characters of key (n the entry's own key
// length). systemPath is written as the system writes paths.
TableLookup LookupTableFile(const QString &systemPath, const QByteArray &key, int valueLimit);

// "January 05, 2027": the letter's date line.
QString LetterDate(QDate date);

// The text of the receiver line for ReceivedBy, or nothing when none is printed; looks up
// driver releases in the table at driverTablePath (tableCut, when given, tells whether that
// table went on beyond what a table may hold).
std::optional<QString> ReceiverLine(const QByteArray &receivedBy, const QString &driverTablePath,
                                    bool *tableCut = nullptr);

// The monochrome letterhead (bitmap 120, 1344 x 288 pixels), drawn from its artwork.
QImage LetterheadBitmap();

// Where the letter finds what it prints besides the reply.
struct LetterInputs {
  const profile::UserProfile *customer = nullptr; // the address block
  QDate today;
  QImage letterhead;
  QString serviceTablePath = QString::fromLatin1(kServiceTablePath);
  QString driverTablePath = QString::fromLatin1(kDriverReleaseTablePath);
};

// Draws the letter on the current page of a started job; the tables (as named in in) that
// went on beyond what a table may hold, their rest ignored.
QStringList DrawPodLetter(platform::PrintDevice &device, const PodReply &reply,
                          const LetterInputs &in);

enum class LetterOutcome {
  Printed,
  TooShort,       // the reply cannot hold the letter's fields; a message was shown
  NotAvailable,   // "NODL": a message was shown
  HostError,      // "ERR": the host's text was shown, when it sent one
  PrinterFailure, // a message was shown
};

// The fields of a reply that can be printed as a letter (Printed, *fields set), or why it
// cannot: a message shown to owner, or with why given, the message put there instead.
LetterOutcome CheckPodReply(const QByteArray &reply, QObject *owner, PodReply *fields,
                            QString *why = nullptr);

// Letters for several numbers as one job, a page each: the printer is opened with the
// first printable reply. A reply that cannot be printed is skipped (its message shown)
// and does not stop the others.
class PodLetterJob {
public:
  PodLetterJob(const LetterInputs &in, PrinterOpener open, QObject *owner);
  ~PodLetterJob();
  PodLetterJob(const PodLetterJob &) = delete;
  PodLetterJob &operator=(const PodLetterJob &) = delete;

  // with why given, a reply without a letter puts its message there instead of a box.
  LetterOutcome Add(const QByteArray &reply, QString *why = nullptr);
  // Ends the job; false (message shown, nothing delivered) when it could not be finished.
  // True with no letter when nothing could be printed and no printer was needed.
  bool Finish();
  int Letters() const { return letters_; }

private:
  LetterOutcome Abandon();
  LetterInputs in_;
  PrinterOpener open_;
  QObject *owner_ = nullptr;
  std::unique_ptr<platform::PrintDevice> device_;
  bool started_ = false;
  bool failed_ = false;
  int letters_ = 0;
  QStringList cutTables_; // tables read only in part, told once the job is out
};

// Prints the letter for a reply, or shows why not. Messages go to owner's boxes.
LetterOutcome PrintPodLetter(const QByteArray &reply, const LetterInputs &in,
                             const PrinterOpener &open, QObject *owner);

} // namespace responses
