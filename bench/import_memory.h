// The memory section of the benchmark: address books of many cards
// imported into a new card file, each in a child process whose peak
// resident set is measured; the largest one under an address-space limit,
// where the import must finish or be refused with a message, never run out
// of memory.
#pragma once

#include <string>

namespace quillet::bench {

struct ImportMemoryOptions {
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a workload ran out of memory.
int runImportMemory(const ImportMemoryOptions& options);

}  // namespace quillet::bench
