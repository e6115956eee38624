// The table-level section of the benchmark: cards through tableOperation
// against SQLite with the same 16 columns and an index on (created date,
// created time, deleted).
#pragma once

#include <cstddef>
#include <string>

namespace quillet::bench {

struct TableLevelOptions {
  std::size_t cards = 100000;
  std::size_t saves = 1000;
  std::size_t rounds = 3;
  std::string dir = ".";
};

// Runs the workloads on both, taking turns over the rounds, and prints the
// medians with their ratios.
// Returns 0, or 1 when a store failed.
int runTableLevel(const TableLevelOptions& options);

}  // namespace quillet::bench
