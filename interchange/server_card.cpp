/*
 * Turns a card into vCard text by way of a `Contact`, and reads one such text back the other way;
 * reading reports the first problem found and hands over the stamps beside the mapped card.
 */
#include "interchange/server_card.h"

#include "interchange/stamp_text.h"
#include "interchange/vcard_reader.h"

namespace quillet::interchange {

std::string serverCardText(const cards::CardRecord& card, const cards::CardDetails& details, VCardVersion version) {
  std::string text;
  appendVCard(text, contactFromCard(card, details), version);
  return text;
}

ServerCard readServerCard(std::string_view text) {
  ServerCard out;
  ReadResult read = readVCards(text);
  if (read.error) {
    out.problem = "line " + std::to_string(read.error->line) + ": " + read.error->text;
  } else if (!read.passedOver.empty()) {
    const Problem& p = read.passedOver.front();
    out.problem = "line " + std::to_string(p.line) + ": " + p.text;
  } else if (read.contacts.size() != 1) {
    out.problem = "holds " + std::to_string(read.contacts.size()) + " vCards, not one";
  }
  // Past this point there is exactly one contact, so `front()` has an element to return.
  if (!out.problem.empty()) return out;
  const Contact& contact = read.contacts.front();
  out.mapped = cardFromContact(contact);
  if (!out.mapped.listed) {
    out.problem = "no name and no company";
    return out;
  }
  out.created = contact.created;
  out.changed = contact.changed;
  out.uid = contact.details.uid;
  // Without a UID property the created stamp can still come from X-QUILLET-CREATED; the UID is
  // then built from it.
  if (out.uid.empty() && contact.created) out.uid = uidForCreated(*contact.created).value_or("");
  return out;
}

}  // namespace quillet::interchange
