// One card as a resource of a CardDAV address book: the card and its
// details written as one vCard, and one resource's vCard read back as a
// card, through the same writer, reader and mapping as a file's export and
// import.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cards/card_details.h"
#include "cards/records.h"
#include "interchange/card_mapping.h"
#include "interchange/vcard_writer.h"

namespace quillet::interchange {

std::string serverCardText(const cards::CardRecord& card, const cards::CardDetails& details, VCardVersion version);

struct ServerCard {
  // Why the resource is no card: not one vCard, or one without a name or a
  // company. Empty when it is one.
  std::string problem;
  MappedCard mapped;  // stamps zero, as cardFromContact leaves them
  std::optional<cards::Stamp> created;  // the created stamp its UID names
  std::optional<cards::Stamp> changed;  // its REV
  // The UID it carries: the one kept in its details, or the one naming a
  // created stamp; empty without UID.
  std::string uid;
};

ServerCard readServerCard(std::string_view text);

}  // namespace quillet::interchange
