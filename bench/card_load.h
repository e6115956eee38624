// The load section of the benchmark: the program loading a card file of
// sample cards and building its lists, beside SQLite reading the same rows
// in name order into the same in-memory list; then the letter bar and a tab
// change on the loaded lists.
#pragma once

#include <cstddef>
#include <string>

namespace quillet::bench {

struct CardLoadOptions {
  std::size_t cards = 30000;
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a store failed.
int runCardLoad(const CardLoadOptions& options);

}  // namespace quillet::bench
