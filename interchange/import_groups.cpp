#include "interchange/import_groups.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/fixed_text.h"
#include "base/utf8.h"
#include "interchange/card_file_scan.h"
#include "interchange/content_line.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"

namespace quillet::interchange {

namespace {

// The card a member UID names: as written, or without (or with) the
// "urn:uuid:" that some address books put before a card's own UID.
std::optional<cards::Stamp> memberStamp(const CardIdentities& cards, const std::string& member) {
  constexpr std::string_view kUrn = "urn:uuid:";
  if (std::optional<cards::Stamp> stamp = cards.byUid(member)) return stamp;
  if (member.starts_with(kUrn)) return cards.byUid(member.substr(kUrn.size()));
  return cards.byUid(std::string(kUrn) + member);
}

// Reads the live card created at `stamp` into the buffer; false in `live`
// when there is none.
bool readLive(cards::CardFile& file, cards::Stamp stamp, bool& live) {
  file.record().setCreated(stamp);
  file.record().DELETED = 0;
  const cards::Outcome found = file.run(tables::kGetByKey);
  live = found.ok();
  return found.ok() || found.code == tables::kRecordNotFound;
}

// The name as the card's category when it has none, else among the
// categories its details keep; the card is in the buffer.
bool giveCategory(const std::string& name, cards::CardFile& file, cards::DetailsFile& details, CardIdentities& cards,
                  std::string& error) {
  cards::CardRecord& card = file.record();
  const std::string shown(base::clip(base::utf8Prefix(name, sizeof card.CATEGORY)));
  const std::string_view category = base::clip(base::textOf(card.CATEGORY));
  if (category == shown) return true;
  if (category.empty()) {
    base::assignFixed(card.CATEGORY, shown);
    if (!file.run(tables::kPutRecord).ok()) return error = postedFailure("Can't Update Import Record"), false;
    cards.addCard(card);
    return true;
  }
  cards::CardDetails kept;
  if (!details.read(card.created(), kept).ok()) return error = postedFailure("Can't Read Card Details"), false;
  const std::string property = "CATEGORIES:" + escapeText(name);
  if (std::find(kept.properties.begin(), kept.properties.end(), property) != kept.properties.end()) return true;
  kept.properties.push_back(property);
  if (!details.put(card.created(), kept).ok()) return error = postedFailure("Can't Store Card Details"), false;
  return true;
}

}  // namespace

bool giveGroupName(const GroupEntry& group, cards::CardFile& file, cards::DetailsFile& details,
                   CardIdentities& cards, GroupOutcome& outcome, std::string& error) {
  outcome = {};
  for (const std::string& member : group.members) {
    bool live = false;
    if (std::optional<cards::Stamp> stamp = memberStamp(cards, member))
      if (!readLive(file, *stamp, live)) return error = postedFailure("Can't Read Card File"), false;
    if (!live) {
      ++outcome.missing;
      continue;
    }
    if (!giveCategory(group.name, file, details, cards, error)) return false;
    ++outcome.given;
  }
  return true;
}

std::string groupNote(const GroupEntry& group, const GroupOutcome& outcome) {
  std::string text = "group \"" + group.name + "\": its name went to the categories of " +
                     std::to_string(outcome.given) + (outcome.given == 1 ? " card" : " cards");
  if (outcome.missing > 0)
    text += "; " + std::to_string(outcome.missing) + (outcome.missing == 1 ? " member" : " members") + " not found";
  return text;
}

}  // namespace quillet::interchange
