#pragma once
// What a tracer request holds: the form's fields by control number, the three list
// choices, and the stores that the detail dialogs fill and the submission derives. The
// form keeps one of these in step with its controls; the checks and the record work on it
// alone.
#include "tracer/TracerChecks.h"

#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace tracer {

// Control numbers of the form's fields.
enum FieldId : qint16 {
  kShipperNumber = 1330,
  kContactAttention = 1300,
  kContactTelephone = 1350,
  kContactCompany = 1320,
  kContactAddress = 1290,
  kContactCity = 1310,
  kContactState = 1340,
  kContactZip = 1360,
  kFaxNumber = 650,
  kReturnAttention = 1120,
  kReturnTelephone = 1160,
  kReturnCompany = 1140,
  kReturnAddress = 1110,
  kReturnCity = 1130,
  kReturnState = 1150,
  kReturnZip = 1170,
  kConsigneeAttention = 360,
  kConsigneeTelephone = 400,
  kConsigneeCompany = 380,
  kConsigneeAddress = 350,
  kConsigneeCity = 370,
  kConsigneeState = 390,
  kConsigneeZip = 410,
  kPickupMonth = 840,
  kPickupDay = 830,
  kPickupYear = 850,
  kPickupRecord = 820,
  kReference = 1080,
  kInvoice = 700,
  kPurchaseOrder = 910,
  kPackagesShipped = 1500,
  kPackagesReceived = 1490,
  kShipmentValue = 1530,
  kWeight1 = 1540,
  kWeight2 = 1550,
  kWeight3 = 1560,
  kMerchandise = 490,
  kOtherInformation = 810,
};

// List choices.
enum ServiceType : qint16 { kGroundService = 0, kAirService = 1, kThreeDayService = 2 };
enum InquiryKind : qint16 { kStandardRequest = 0, kSecondRequest = 1, kUrgentRequest = 2 };
enum ResponseType : qint16 {
  kStandardProof = 0,
  kImageRequested = 1,
  kDenialOfSignature = 2,
  kPackageIdNumbers = 3,
  kImageOfPackageIds = 4,
  kCallTagNumbers = 5,
  kDriverRelease = 6,
  kDamageInspection = 7,
};

// One field: its control, typing limit, and the parts of its rule.
struct FieldDef {
  qint16 control;
  int max; // most characters kept while typing
  bool required;
  qint16 minimum;
  CharClass charClass;
};

inline constexpr int kRuleRows = 78;
inline constexpr int kFirstFieldRow = 3;
inline constexpr int kFirstCountedRow = 11; // rows before it are the pre-filled contact

// The fields in the order of the rule table, from row 3; a control of 0 is the empty row.
std::span<const FieldDef> RuleFields();
// The definition of a field, or null.
const FieldDef *FindField(int control);

class TracerRequest {
public:
  TracerRequest();

  // The text of a field (empty for a control that is not a field).
  QString Field(int control) const { return fields_.value(control); }
  QString &Field(int control) { return fields_[control]; }
  void SetField(int control, const QString &text) { fields_[control] = text; }

  // The 78 rows of the rule table, pointing into this request.
  std::array<TracerFieldRule, kRuleRows> Rules();

  // Empties every field and store and selects the first item of each list.
  void Clear();

  qint16 service = kGroundService;
  qint16 inquiry = kStandardRequest;
  qint16 response = kStandardProof;

  QString trackingNumber;
  QString previousRequestDate;
  std::array<QString, 5> packageIds;
  std::array<QString, 5> callTags;
  QString denialName, denialPhone, denialDate;
  QString releasePlace, releasePhone, releaseDate;
  QString damageName, damagePhone, damageHours, damageDescription;
  QString requestKey, tracerType, optionCode, optionRemarks, extraInfo;
  qint16 busy = 0;

private:
  QMap<int, QString> fields_;
};

// True when nothing but the pre-filled response contact is filled in.
bool IsBlankRequest(const TracerRequest &request);

// The first failure of the rule table's pass, in row order.
struct RuleFailure {
  qint16 control = 0;
  QString message;
  bool weight = false; // the weight limit failed: its message is shown even when none is wanted
};
std::optional<RuleFailure> FirstRuleFailure(TracerRequest &request);

// The age limit of the pickup date: 18 months with a tracking number, else 12.
int PickupAgeLimit(const TracerRequest &request);

// Replaces every field by its characters of its class.
void ReduceFieldsToClasses(TracerRequest &request);

} // namespace tracer
