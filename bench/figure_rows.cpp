/*
 * Prints a figure table line by line: a label, one column per store and, where wanted, the ratio
 * of the first store to the best other one. Heading and cells both take 22 characters per store,
 * so a width must be changed in all three printing functions together.
 */
#include "bench/figure_rows.h"

#include <cstdio>

namespace quillet::bench {
namespace {

// The lowest figure wins, and a tie keeps the earlier store. At least two stores are needed, as
// the search starts at index 1. With 1.5 for ours and 3 and 2 for the others, it prints 0.75x and
// the name of the third store.
void printRatio(const FigureTable& t, const Get& get) {
  std::size_t best = 1;
  for (std::size_t i = 2; i < t.all.size(); ++i)
    if (get(t.all[i]) < get(t.all[best])) best = i;
  const double theirs = get(t.all[best]);
  std::printf("   %6.2fx %s\n", theirs > 0 ? get(t.all[0]) / theirs : 0.0, t.names[best].c_str());
}

}  // namespace

void printHeading(const FigureTable& t) {
  std::printf("%-*s", t.labelWidth, "workload (lower is better)");
  for (const std::string& n : t.names) std::printf(" %21s", n.c_str());
  std::printf("   %s / best peer\n", t.names[0].c_str());
}

void printWorkload(const FigureTable& t, const char* label, int field, double scale, const char* unit) {
  const Get get = fieldOf(&Measurement::seconds, field, scale);
  std::printf("%-*s", t.labelWidth, label);
  for (const Measurement& m : t.all)
    std::printf(" %9.3f%-2s %7.1fMB", get(m), unit, m.workPeakBytes[field] / (1 << 20));
  printRatio(t, get);
}

void printRow(const FigureTable& t, const char* label, const Get& get, const char* unit, bool ratio, int decimals) {
  std::printf("%-*s", t.labelWidth, label);
  for (const Measurement& m : t.all) std::printf(" %19.*f%-2s", decimals, get(m), unit);
  if (ratio)
    printRatio(t, get);
  else
    std::printf("\n");
}

}  // namespace quillet::bench
