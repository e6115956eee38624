// The exchange section of the benchmark: the change export and import of
// many changed cards, beside SQLite doing the same merge with rows matched on
// the created stamp through an index.
#pragma once

#include <cstddef>
#include <string>

namespace quillet::bench {

struct ExchangeBenchOptions {
  std::size_t cards = 30000;
  std::size_t rounds = 3;
  std::string dir = ".";
};

// Prints the figures; returns 0, or 1 when a store failed.
int runChangeExchange(const ExchangeBenchOptions& options);

}  // namespace quillet::bench
