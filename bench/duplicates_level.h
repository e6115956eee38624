// The duplicates section of the benchmark: the groups of probable
// duplicates found among the sample cards of a card file (read through,
// bucketed by name, e-mail and phone), and the merge of each group.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet::bench {

struct DuplicatesOptions {
  std::vector<std::size_t> cards = {10000, 100000};
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a step failed.
int runDuplicates(const DuplicatesOptions& options);

}  // namespace quillet::bench
