/*
 * Ties the card record's struct to its layout table at compile time and fills in the derived list
 * texts at run time. The record is read and written as raw bytes, so a shifted field stops the
 * build instead of misreading stored cards. The two list keys are stored copies: after a name, the
 * company or LISTBYCOMPANY changes, BuildListKeys() has to run again.
 */
#include "cards/records.h"

#include <type_traits>

#include "base/fixed_text.h"

namespace quillet::cards {
namespace {

using base::assignFixed;
using base::clip;
using base::isBlank;
using base::left;
using base::textOf;

static_assert(std::is_standard_layout_v<CardRecord>);
static_assert(std::is_trivially_copyable_v<CardRecord>);
static_assert(sizeof(CardRecord) == kRecordSize);
static_assert(offsetof(CardRecord, DELETED) == 0);
static_assert(offsetof(CardRecord, CREATEDDATE) == 1);
static_assert(offsetof(CardRecord, CREATEDTIME) == 5);
static_assert(offsetof(CardRecord, CHANGEDDATE) == 9);
static_assert(offsetof(CardRecord, CHANGEDTIME) == 13);
static_assert(offsetof(CardRecord, NAMEKEY) == 17);
static_assert(offsetof(CardRecord, COMPANYKEY) == 67);
static_assert(offsetof(CardRecord, LASTNAME) == 117);
static_assert(offsetof(CardRecord, FIRSTNAME) == 147);
static_assert(offsetof(CardRecord, COMPANY) == 167);
static_assert(offsetof(CardRecord, LISTBYCOMPANY) == 197);
static_assert(offsetof(CardRecord, PHONES) == 198);
static_assert(offsetof(CardRecord, CATEGORY) == 398);
static_assert(offsetof(CardRecord, CONTENTS) == 413);

// The layout table agrees with the struct: numbers run 1..16, fields outside
// groups tile the record, and each group spans exactly its members.
constexpr bool layoutTableMatchesRecord() {
  std::size_t end = 0;
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
    const FieldLayout& f = kRecordFields[i];
    if (f.number != static_cast<std::int16_t>(i + 1)) return false;
    if (f.type == FieldType::Group) {
      if (f.offset != end) return false;
      std::size_t memberEnd = f.offset;
      for (std::size_t j = i + 1; j < kRecordFields.size() && kRecordFields[j].depth > f.depth;
           ++j) {
        if (kRecordFields[j].offset != memberEnd) return false;
        memberEnd += kRecordFields[j].size;
      }
      // CREATED starts at 1 with size 8, and its two 4-byte members reach 9, so it passes. A group
      // leaves end alone; the members that follow move it on to 9, where CHANGED starts.
      if (memberEnd != f.offset + f.size) return false;
      continue;
    }
    if (f.depth == 0 && f.offset != end) return false;
    end = f.offset + f.size;
  }
  return end == kRecordSize;
}
static_assert(layoutTableMatchesRecord());

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

}  // namespace

// The blanking covers the number bytes too, so the zeros have to be set after it.
void ClearRecord(CardRecord& record) {
  base::blankFixed(record.bytes());
  record.DELETED = 0;
  record.setCreated({});
  record.setChanged({});
  record.LISTBYCOMPANY = 0;
}

std::string FieldLabel(std::string_view prefix, const FieldLayout& field) {
  return joined({prefix, ":", field.name});
}

void BuildListKeys(CardRecord& r) {
  const std::string_view last = textOf(r.LASTNAME);
  const std::string_view first = textOf(r.FIRSTNAME);
  const std::string_view company = textOf(r.COMPANY);
  const bool named = !isBlank(last) || !isBlank(first);

  // Every step assigns to the 50-byte field, so each one cuts on its own.
  assignFixed(r.NAMEKEY, "");
  if (named) {
    assignFixed(r.NAMEKEY, last);
    // joined() builds a separate string before NAMEKEY is overwritten, so the field can be its own
    // source. Smith, Mary and Acme end up as "Smith, Mary (Acme)".
    if (!isBlank(first)) assignFixed(r.NAMEKEY, joined({clip(textOf(r.NAMEKEY)), ", ", first}));
    if (isBlank(company))
      r.LISTBYCOMPANY = 0;
    else
      assignFixed(r.NAMEKEY, joined({clip(textOf(r.NAMEKEY)), " (", clip(company), ")"}));
  }

  assignFixed(r.COMPANYKEY, "");
  // Tested after the step above may have cleared the flag, so a named card without a company keeps
  // a blank COMPANYKEY.
  if (r.LISTBYCOMPANY != 0) {
    assignFixed(r.COMPANYKEY, clip(company));
    if (named) {
      // The person follows the company here, first name first: "Acme (Mary Smith)".
      const std::string person = joined({clip(first), " ", last});
      assignFixed(r.COMPANYKEY,
                  joined({clip(textOf(r.COMPANYKEY)), " (", clip(left(person)), ")"}));
    }
  }
}

}  // namespace quillet::cards
