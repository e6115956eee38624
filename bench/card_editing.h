// The editing section of the benchmark, on a card file of sample cards
// loaded by the program: a durable card save through the program's Save
// command beside the same table work alone and beside SQLite (one UPDATE
// plus one INSERT in a transaction), and a find over all cards beside a
// SQLite scan with instr() over the same rows.
#pragma once

#include <cstddef>
#include <string>

namespace quillet::bench {

struct CardEditingOptions {
  std::size_t cards = 30000;
  std::size_t saves = 200;
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a store or the program failed.
int runCardEditing(const CardEditingOptions& options);

}  // namespace quillet::bench
