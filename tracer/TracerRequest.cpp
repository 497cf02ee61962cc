/*
 * Holds the rule table of the tracer form and the request operations that run over it. Rules turns
 * the table into rows that point at a request's texts, Clear fills the field map from it, and the
 * rule pass, the blank check and the class filter walk it in the same order. The constructor calls
 * Clear, so a new request already has an entry for each field. The pass stops at the first failing
 * row, so the order of the table decides which message the user sees.
 */
#include "tracer/TracerRequest.h"

namespace tracer {

namespace {

// Position matters: index plus kFirstFieldRow is the rule row, so the fax number at index 8 is row
// 11, where the blank check starts. A row inserted above it would shift that start.
constexpr FieldDef kRuleFields[] = {
    {kShipperNumber, 10, true, 6, kNumbersOrLetters},
    {kContactAttention, 28, true, 2, kNumbersOrLetters},
    {kContactTelephone, 14, false, 10, kCharacters},
    {kContactCompany, 28, true, 2, kNumbersOrLetters},
    {kContactAddress, 28, false, 2, kNumbersOrLetters},
    {kContactCity, 20, true, 2, kLetters},
    {kContactState, 2, true, 2, kLetters},
    {kContactZip, 9, true, 5, kNumbersOrLetters},
    {kFaxNumber, 10, false, 7, kCharacters},
    {kReturnAttention, 28, false, 2, kNumbersOrLetters},
    {kReturnTelephone, 14, false, 10, kCharacters},
    {kReturnCompany, 28, false, 2, kNumbersOrLetters},
    {kReturnAddress, 28, false, 2, kNumbersOrLetters},
    {kReturnCity, 20, false, 2, kLetters},
    {kReturnState, 2, false, 2, kLetters},
    {kReturnZip, 9, false, 5, kNumbersOrLetters},
    {kConsigneeAttention, 28, false, 2, kNumbersOrLetters},
    {kConsigneeTelephone, 17, false, 10, kCharacters},
    {kConsigneeCompany, 28, true, 2, kNumbersOrLetters},
    {kConsigneeAddress, 28, false, 2, kNumbersOrLetters},
    {kConsigneeCity, 20, true, 2, kLetters},
    {kConsigneeState, 2, true, 2, kLetters},
    {kConsigneeZip, 9, true, 5, kNumbersOrLetters},
    {0, 0, false, 0, kNumbersOrLetters},
    {kPickupMonth, 2, true, 1, kNumbers},
    {kPickupDay, 2, true, 1, kNumbers},
    {kPickupYear, 2, true, 2, kNumbers},
    {kPickupRecord, 10, true, 1, kNumbersOrLetters},
    {kReference, 24, false, 1, kNumbersOrLetters},
    {kInvoice, 12, true, 1, kNumbersOrLetters},
    {kPurchaseOrder, 12, false, 1, kNumbersOrLetters},
    {kPackagesShipped, 3, true, 1, kNumbers},
    {kPackagesReceived, 3, false, 1, kNumbers},
    {kShipmentValue, 5, true, 1, kNumbers},
    {kWeight1, 3, false, 1, kNumbers},
    {kWeight2, 3, false, 1, kNumbers},
    {kWeight3, 3, false, 1, kNumbers},
    {kMerchandise, 63, true, 3, kNumbersOrLetters},
    {kOtherInformation, 110, false, 2, kNumbersOrLetters},
};

bool IsWeight(int control) {
  return control == kWeight1 || control == kWeight2 || control == kWeight3;
}

} // namespace

std::span<const FieldDef> RuleFields() {
  return kRuleFields;
}

const FieldDef *FindField(int control) {
  // Without this test a lookup of 0 would return the empty row.
  if (control == 0)
    return nullptr;
  for (const FieldDef &def : kRuleFields)
    if (def.control == control)
      return &def;
  return nullptr;
}

TracerRequest::TracerRequest() {
  Clear();
}

std::array<TracerFieldRule, kRuleRows> TracerRequest::Rules() {
  std::array<TracerFieldRule, kRuleRows> rules{};
  // The 39 definitions fill rows 3 to 41; the other rows keep their initial values. The text
  // pointers lead into fields_, so the rows must not be used after a Clear or once the request is
  // gone.
  int row = kFirstFieldRow;
  for (const FieldDef &def : kRuleFields) {
    TracerFieldRule &rule = rules[static_cast<std::size_t>(row++)];
    rule.required = def.required ? 1 : 0;
    rule.minimum = def.minimum;
    rule.charClass = def.charClass;
    rule.control = def.control;
    rule.text = def.control != 0 ? &fields_[def.control] : nullptr;
  }
  return rules;
}

void TracerRequest::Clear() {
  fields_.clear();
  // Puts an entry back for each control, so that Rules points at existing texts instead of
  // inserting them. busy is not reset here.
  for (const FieldDef &def : kRuleFields)
    if (def.control != 0)
      fields_[def.control].clear();
  service = kGroundService;
  inquiry = kStandardRequest;
  response = kStandardProof;
  for (QString *store :
       {&trackingNumber, &previousRequestDate, &denialName, &denialPhone, &denialDate,
        &releasePlace, &releasePhone, &releaseDate, &damageName, &damagePhone, &damageHours,
        &damageDescription, &requestKey, &tracerType, &optionCode, &optionRemarks, &extraInfo})
    store->clear();
  for (QString &id : packageIds)
    id.clear();
  for (QString &tag : callTags)
    tag.clear();
}

bool IsBlankRequest(const TracerRequest &request) {
  const std::span<const FieldDef> fields = RuleFields();
  // Starts at 11 - 3 = 8, past the shipper number and the seven contact fields. The list choices
  // and the detail stores do not count.
  for (std::size_t i = kFirstCountedRow - kFirstFieldRow; i < fields.size(); ++i)
    if (fields[i].control != 0 && !request.Field(fields[i].control).isEmpty())
      return false;
  return true;
}

std::optional<RuleFailure> FirstRuleFailure(TracerRequest &request) {
  for (const TracerFieldRule &rule : request.Rules()) {
    if (rule.control == 0 || rule.text == nullptr)
      continue;
    if (std::optional<QString> message = FieldRuleFailure(rule))
      return RuleFailure{rule.control, *message, false};
    // Reached only when the row's own rule has passed, so one weight yields one message.
    if (IsWeight(rule.control) && WholeNumber(*rule.text) > kMaxWeightPounds)
      return RuleFailure{rule.control, QString::fromLatin1(kWeightMessage), true};
  }
  return std::nullopt;
}

int PickupAgeLimit(const TracerRequest &request) {
  return request.trackingNumber.isEmpty() ? 12 : 18;
}

void ReduceFieldsToClasses(TracerRequest &request) {
  // Skipping control 0 also keeps Field from inserting an entry for it.
  for (const FieldDef &def : kRuleFields)
    if (def.control != 0)
      request.Field(def.control) = FilterToClass(request.Field(def.control), def.charClass);
}

} // namespace tracer
