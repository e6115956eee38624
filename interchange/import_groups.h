// Group vCards in an import (KIND:group, Apple's
// X-ADDRESSBOOKSERVER-KIND:group): no cards of their own, their names go to
// their members' categories, the card's category when it has none, else
// the categories its details keep. Applied once every card of the file is
// in, since a member may come after its group.
#pragma once

#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "interchange/import_identity.h"

namespace quillet::interchange {

struct GroupEntry {
  std::string name;
  std::vector<std::string> members;  // UIDs as written
  int line = 0;
};

struct GroupOutcome {
  int given = 0;    // members whose categories hold the name now
  int missing = 0;  // members no live card is
};

// Gives `group`'s name to its members among the live cards `cards` knows.
// False, with `error` ("<what>: <posted error>"), when a read or write failed.
bool giveGroupName(const GroupEntry& group, cards::CardFile& file, cards::DetailsFile& details,
                   CardIdentities& cards, GroupOutcome& outcome, std::string& error);

// "group "NAME": its name went to the categories of 2 cards; 1 member not found"
std::string groupNote(const GroupEntry& group, const GroupOutcome& outcome);

}  // namespace quillet::interchange
