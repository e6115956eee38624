// The rows of a table of figures: one column per store, ours first, and
// the ratio of ours to the best of the others, named.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"

namespace quillet::bench {

using Get = std::function<double(const Measurement&)>;

struct FigureTable {
  std::vector<std::string> names;  // ours first
  std::vector<Measurement> all;    // in the same order
  int labelWidth = 30;
};

// The heading line: the stores' names and the ratio's.
void printHeading(const FigureTable& t);

// A timed workload `field`, scaled into `unit`, with the peak memory of
// each store beside its time.
void printWorkload(const FigureTable& t, const char* label, int field, double scale, const char* unit);

// A count or size of each store with `decimals` places; `ratio` adds ours
// against the best peer.
void printRow(const FigureTable& t, const char* label, const Get& get, const char* unit, bool ratio = true,
              int decimals = 3);

}  // namespace quillet::bench
