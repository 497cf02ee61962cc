#pragma once
// The demo data set the host answers from, loaded from a JSON file, and the
// reply bodies built from it for every record code the client sends.

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

struct TrackingEvent {
  std::string date, time, location, activity;
};

// The fixed fields of a proof-of-delivery answer.
struct PodFields {
  std::string statusCode; // "DLVD", "NODL", "ERR", ...
  std::string originationDate, deliveryDate, deliveryTime, receivedBy, serviceCode;
  std::string address, city, state, zip, shipperName;
};

struct Package {
  std::string tracking, shipper, reference, service, weight, shipped, status, deliveredTo;
  std::string originZip, destinationZip, signedBy;
  bool signatureZeroAsColon = false;
  std::vector<TrackingEvent> events;
  std::optional<PodFields> pod;
};

struct DeliveryRow {
  std::string type, location, date, recipient, remarks;
};

struct ControlNumber {
  std::string number;
  std::string error; // the whole "$E..." body when the host answers with an error
  std::vector<DeliveryRow> rows;
  std::string signedBy;
};

struct Shipment {
  std::string shipper, byTracking, byReference, byPickup; // keys as sent
  std::vector<std::string> summary;
  std::vector<std::string> packages; // tracking numbers, also looked up for their status
};

struct TransitAnswer {
  std::string origin, destination; // kind letter + text, e.g. "Z30301"
  std::string reply;               // whole reply text, code included
};

struct TracerSettings {
  bool centerDown = false;
  std::vector<std::string> shippersOnFile; // empty: every well-formed shipper is on file
};

struct HostAnswer {
  std::uint16_t status = 0; // 0, or 999 with an error text as the body
  std::string body;
};

class HostData {
public:
  // Reads the JSON data set; on failure returns nothing and sets *error.
  static std::optional<HostData> Load(const QString &path, QString *error);
  static std::optional<HostData> FromJson(const QByteArray &json, QString *error);
  // The data set that comes with the program (hostsim/data/demo.json).
  static QString DefaultPath();

  // The answer to one request body: the record code filled to 10, then the record.
  HostAnswer Answer(std::string_view requestBody) const;

  // Parts, exposed for tests and for the demo list.
  std::string TrackingReply(std::string_view trackingNumber) const;
  std::string ReferenceReply(std::string_view shipper, std::string_view reference) const;
  std::string ShipmentReply(std::string_view shipper, char kind, std::string_view key) const;
  std::string DeliveryReply(std::string_view controlNumber) const;
  std::string TransitReply(char originKind, std::string_view origin, char destinationKind,
                           std::string_view destination) const;
  std::string PodReply(std::string_view trackingNumber) const;
  std::string TracerReply(std::string_view record) const;

  // A readable list of the data set's numbers and what each one answers.
  std::string Summary() const;

  const std::vector<Package> &Packages() const { return packages_; }
  const std::vector<ControlNumber> &ControlNumbers() const { return controlNumbers_; }
  const std::vector<Shipment> &Shipments() const { return shipments_; }
  const TracerSettings &Tracer() const { return tracer_; }
  void SetCenterDown(bool down) { tracer_.centerDown = down; }

private:
  const Package *FindPackage(std::string_view tracking) const;
  std::string SignatureFor(const std::string &name, bool zeroAsColon) const;

  std::vector<Package> packages_;
  std::vector<ControlNumber> controlNumbers_;
  std::vector<Shipment> shipments_;
  std::vector<TransitAnswer> transitAnswers_;
  std::map<std::string, std::string> shipperZips_;
  TracerSettings tracer_;
};

// Tracking number check digits, as the client and the host both test them.
bool IsValidTrackingNumber(std::string_view number);

// One tracking-layout row: a line-kind character the client does not show, then
// the display text cut or filled with blanks to 78 characters.
std::string TrackingRow(std::string_view text, char kind = ' ');

} // namespace hostsim
