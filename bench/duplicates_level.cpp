/*
 * Times two steps of duplicate handling at each requested card count: finding the groups while
 * reading a card file, then merging each group in memory. The sample cards are built with known
 * duplicates and written to a card file. A walk over that file feeds the finder and keeps a copy
 * of each card. The groups refer to cards by position in that copy, so both must be filled in the
 * same order. The table is printed only when every size has succeeded.
 */
#include "bench/duplicates_level.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "interchange/card_merge.h"
#include "interchange/duplicates.h"
#include "locale/collation.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

namespace {

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sample cards made distinct people (a number after the first name, or
// the company of a company's card), as an address book's cards mostly
// are; then every 20th comes again with its last name in capitals, as
// another address book writes it, and every 40th shares its phone lines
// with the card after it.
std::vector<cards::CardRecord> cardsWithDuplicates(std::size_t n) {
  // Leaves room for the copies added below: for n = 10000 this makes 9500 distinct cards, and 500
  // copies bring the total back to n.
  std::vector<cards::CardRecord> cards = sampleCards(n - n / 20);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    cards::CardRecord& c = cards[i];
    const std::string number = " " + std::to_string(i);
    std::span<char> field = base::isBlank(base::textOf(c.FIRSTNAME)) && base::isBlank(base::textOf(c.LASTNAME))
                                ? std::span<char>(c.COMPANY)
                                : std::span<char>(c.FIRSTNAME);
    const std::string_view text = base::clip(base::textOf(field));
    // The text is shortened by the length of the number, so a long name cannot push the number out
    // of the field. The new string is built before the assignment because text still points into
    // that same field.
    base::assignFixed(field, std::string(text.substr(0, std::min(text.size(), field.size() - number.size()))) + number);
    // Copies forward, from card 39 to card 40 for example, so the next card receives its phones
    // before its own list keys are built.
    if (i % 40 == 39 && i + 1 < cards.size()) std::copy(std::begin(c.PHONES), std::end(c.PHONES), cards[i + 1].PHONES);
    cards::BuildListKeys(c);
  }
  // Steps of 19 spread the copies over the distinct cards without running past them: for n = 10000
  // the 500th copy is taken from index 9481 of 9500.
  for (std::size_t i = 0; cards.size() < n; i += 19) {
    cards::CardRecord copy = cards[i];
    for (char& c : copy.LASTNAME) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The keys copied from the source card belong to the old spelling, so they are rebuilt after
    // the name changes.
    cards::BuildListKeys(copy);
    cards.push_back(copy);
  }
  return cards;
}

struct Figures {
  std::size_t groups = 0;
  double findSeconds = 0, mergeSeconds = 0;
};

bool measure(const std::string& folder, std::size_t n, Figures& f) {
  const std::string path = folder + "/cards-" + std::to_string(n) + ".qlt";
  if (!writeCardFile(path, cardsWithDuplicates(n))) return false;
  cards::CardFile file(path);
  if (!tableCall(file.declaration(), tables::kOpenTable, tables::kModeOpenDenyWrite)) return false;
  const locale::Collation collation("");
  std::vector<cards::CardRecord> read;
  std::vector<interchange::DuplicateGroup> groups;
  bool walked = true;
  f.findSeconds = seconds([&] {
    interchange::DuplicateFinder finder(collation, "US");
    walked = file.walk([&](bool header) {
      // Deleted cards and the header are left out of both the finder and the vector, which keeps
      // their numbering in step.
      if (header || file.record().DELETED != 0) return;
      finder.add(file.record());
      read.push_back(file.record());
    }).ok();
    // The finder lives only inside the timed block, so the groups are stored outside it for the
    // merge.
    groups = finder.groups();
  });
  (void)tableCall(file.declaration(), tables::kCloseTable);
  f.groups = groups.size();
  f.mergeSeconds = seconds([&] {
    for (const interchange::DuplicateGroup& g : groups) {
      std::vector<interchange::CardAndDetails> members;
      // Copying the members, each with empty details, is part of the merge time.
      for (const std::size_t c : g.cards) members.push_back({read[c], {}});
      (void)interchange::mergeCards(members, collation, "US");
    }
  });
  // Finding no groups counts as a failure, since the sample contains duplicates once n reaches 20.
  return walked && f.groups > 0;
}

}  // namespace

int runDuplicates(const DuplicatesOptions& o) {
  const std::string folder = freshFolder(o.dir, "quillet-duplicates-bench");
  std::vector<Figures> figures(o.cards.size());
  bool ok = true;
  for (std::size_t i = 0; ok && i < o.cards.size(); ++i) ok = measure(folder, o.cards[i], figures[i]);
  // Runs before the result is checked, so a failed step leaves no folder behind either.
  std::filesystem::remove_all(folder);
  if (!ok) return std::fputs("duplicates: a step failed\n", stderr), 1;
  std::printf("\nduplicates: distinct sample cards, one in 20 again with its last name in capitals, one in 40 sharing its phones\n");
  std::printf("%-44s", "workload (lower is better)");
  for (const std::size_t n : o.cards) std::printf(" %10zu cards", n);
  std::printf("\n%-44s", "read the file and find the groups");
  for (const Figures& f : figures) std::printf(" %14.1fms", f.findSeconds * 1000);
  std::printf("\n%-44s", "groups found");
  for (const Figures& f : figures) std::printf(" %16zu", f.groups);
  std::printf("\n%-44s", "merge every group (in memory)");
  for (const Figures& f : figures) std::printf(" %14.1fms", f.mergeSeconds * 1000);
  std::printf("\n");
  return 0;
}

}  // namespace quillet::bench
