// The interchange section of the benchmark: a card file of sample cards
// exported as vCard 4.0 and CSV, and those files imported into new card
// files (read, mapped, stored in one transaction, committed), then imported
// again, when every card is matched; and the same for vCard 4.0 out of a
// card file whose cards have details (UID, kept properties, some photos).
#pragma once

#include <cstddef>
#include <string>

namespace quillet::bench {

struct InterchangeOptions {
  std::size_t cards = 10000;
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a step failed.
int runInterchange(const InterchangeOptions& options);

}  // namespace quillet::bench
