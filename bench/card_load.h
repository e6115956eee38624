// The load section of the benchmark: the program loading a card file of
// sample cards and building its lists, beside SQLite reading the same rows
// in name order into the same in-memory list; then the letter bar and a tab
// change on the loaded lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cards/records.h"

namespace quillet::bench {

struct CardLoadOptions {
  std::size_t cards = 30000;
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a store failed.
int runCardLoad(const CardLoadOptions& options);

// A card file as the New command makes it, then the cards in one transaction.
bool writeCardFile(const std::string& path, const std::vector<cards::CardRecord>& cards);

}  // namespace quillet::bench
