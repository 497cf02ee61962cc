#pragma once
// The ground time-in-transit request: what the user may type as origin and destination,
// the checks Send makes before anything goes to the host, the "PT20" record, and how the
// host's answer is put into words.
#include <QByteArray>
#include <QString>

namespace inquiries {

// Which kind of value a field holds; None until a kind is chosen.
enum class Kind { None = -1, ZipCode = 0, ShipperNumber = 1, TrackingNumber = 2 };

enum class Field { Origin, Destination };

struct KindLimits {
  char letter;     // in the record: 'Z', 'S' or 'T'
  int shortest;    // fewest characters Send accepts
  int longest;     // most characters Send accepts
  int typingLimit; // most characters the box takes while typing
};

// Limits of a kind, or null for None (and for a tracking number as destination).
const KindLimits *LimitsOf(Field field, Kind kind);

// The typing limit of a field's box for its kind (0 when no kind is chosen).
int TypingLimit(Field field, Kind kind);

struct TransitInput {
  Kind originKind = Kind::ZipCode;
  QByteArray origin;
  Kind destinationKind = Kind::ZipCode;
  QByteArray destination;
};

// The first refusal of Send: its message, caption and the field that takes the focus
// (none when the focus stays). An empty message means the input is accepted.
struct TransitCheck {
  QString message;
  QString caption;
  bool focusOrigin = false;
  bool focusDestination = false;
  bool Passed() const { return message.isEmpty(); }
};

// An origin or destination as checked and sent: reduced to letters and digits, upper case.
QByteArray ReducedTransitField(const QByteArray &typed);

// Checks the input in the order Send does; origin and destination are taken as ReducedTransitField
// gives them (letters and digits, upper case), as they are sent.
TransitCheck CheckTransitInput(const TransitInput &input);

// "PT20D%c%02d%-10sO%c%02d%-40s": 62 characters for accepted input.
QByteArray BuildTransitRecord(const TransitInput &input);

// The answer as the message box shows it.
struct TransitAnswer {
  QString text;
  QString caption; // "Error", "Message" or "Response"
};

// Puts the reply text into words. The first two characters are a code: "$" and a second
// character other than "$" make an error ("$E" with an abend code), cut at the last "$";
// any other reply is the answer up to its first "$", broken into lines of 60 and then 59
// characters. A reply too short to hold text gives an empty text.
TransitAnswer InterpretTransitReply(const QByteArray &reply);

inline constexpr char kAbendText[] = "THIS OPTION IS UNAVAILABLE, PLEASE TRY AGAIN\nABEND CODE:";

} // namespace inquiries
