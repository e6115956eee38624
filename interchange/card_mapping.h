// Contacts to card records and back, following the mapping table of this
// folder's README.
//
// What the card has no field for goes into the contents below the note as
// readable lines. A line that does not fit the contents is kept in the
// details instead (its property marked hidden); a value longer than its
// field is cut on a character boundary, and the field named in `cut` when
// no kept property holds it whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/records.h"
#include "interchange/contact.h"
#include "interchange/phone_labels.h"

namespace quillet::interchange {

// A card holds at most this many phone lines.
inline constexpr std::size_t kMaxPhoneLines = 11;

// Lines of a text broken by CR LF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view text);

// The names a card takes from a contact's names, company and full name;
// `nameLine` is the "Name: ..." line for a full name the names do not give.
struct CardNames {
  std::string last, first, company;
  std::optional<std::string> nameLine;
};
CardNames cardNames(std::string_view last, std::string_view first, std::string_view company,
                    std::string_view full, bool listByCompany);

// `value` as a field of `size` bytes holds it: one line, cut on a
// character boundary, trailing blanks gone.
std::string fieldText(std::string_view value, std::size_t size);

struct MappedCard {
  cards::CardRecord record;            // list keys built; stamps zero, DELETED 0
  std::vector<std::string_view> cut;   // display names of the fields cut
  bool listed = false;                 // has a list text, so the card list shows it
  cards::CardDetails details;          // what the card's fields cannot hold, for the details file
  std::vector<std::string> notKept;    // what neither holds, for the summary
};

MappedCard cardFromContact(const Contact& contact);

// The card as a contact: names, company, phones, category, contents as the
// note, both stamps; formattedName is the name or, without one, the company.
Contact contactFromCard(const cards::CardRecord& card, const cards::CardDetails& details = {});

}  // namespace quillet::interchange
