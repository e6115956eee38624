// Varied, realistic cards for sample card files, drawn from a seeded
// generator so that one seed always gives the same cards.
#pragma once

#include <cstdint>
#include <random>
#include <set>

#include "cards/records.h"

namespace quillet::cards {

class SampleCards {
 public:
  explicit SampleCards(uint32_t seed) : random_(seed) {}

  // Fills `record` with the next card (list keys built, created stamp unique).
  void next(cards::CardRecord& record);

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return pick(100) < percent; }
  cards::Stamp stampBetween(int fromYear, int toYear);

  std::mt19937 random_;
  std::set<cards::Stamp> created_;
};

}  // namespace quillet::cards
