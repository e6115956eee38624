#include "sync/local_cards.h"

#include <set>

#include "base/fixed_text.h"
#include "base/fnv_hash.h"

namespace quillet::sync {
namespace {

// Separates the parts of a digest's text, so that moving text from one
// field to the next changes it. No field holds it.
constexpr char kPartEnd = '\x1f';

template <std::size_t N>
void addField(std::string& text, const char (&field)[N]) {
  text += base::clip(std::string_view(field, N));
  text += kPartEnd;
}

}  // namespace

std::string cardDigest(const cards::CardRecord& card, const cards::CardDetails& details) {
  std::string text;
  addField(text, card.LASTNAME);
  addField(text, card.FIRSTNAME);
  addField(text, card.COMPANY);
  text += card.LISTBYCOMPANY == 1 ? '1' : '0';
  text += kPartEnd;
  addField(text, card.PHONES);
  addField(text, card.CATEGORY);
  addField(text, card.CONTENTS);
  text += details.uid + kPartEnd;
  for (const std::string& property : details.properties) text += property + kPartEnd;
  return base::fnv1a64Hex(text);
}

cards::Outcome readLocalCards(cards::CardFile& cardFile, cards::DetailsFile& details, std::vector<LocalCard>& out) {
  out.clear();
  std::vector<cards::CardRecord> live;
  cards::Outcome walked = cardFile.walk([&](bool header) {
    if (!header && cardFile.record().DELETED == 0) live.push_back(cardFile.record());
  });
  if (!walked.ok()) return walked;
  // 1. The live cards, each with the details kept for it.
  std::set<cards::Stamp> liveStamps;
  for (const cards::CardRecord& card : live) {
    cards::CardDetails kept;
    if (cards::Outcome read = details.read(card.created(), kept); !read.ok()) return read;
    const std::string digest = cardDigest(card, kept);
    out.push_back({card.created(), kept.uid, kept.server, false, kept.server.synced != digest});
    liveStamps.insert(card.created());
  }
  // 2. The tombstones: rows of cards that are gone, kept for the server.
  std::vector<cards::Stamp> rows;
  if (cards::Outcome listed = details.cardStamps(rows); !listed.ok()) return listed;
  for (const cards::Stamp& created : rows) {
    if (liveStamps.count(created)) continue;
    cards::CardDetails kept;
    if (cards::Outcome read = details.read(created, kept); !read.ok()) return read;
    // A row with server state whose card is gone is a deletion owed to the
    // server, whether or not a load has marked it yet.
    if (!kept.server.resource.empty()) out.push_back({created, kept.uid, kept.server, true, false});
  }
  return {};
}

}  // namespace quillet::sync
