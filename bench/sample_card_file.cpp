/*
 * Prepares the card files and folders that benchmark sections work on. Cards reach the file
 * through the CardFile's single record buffer: each is copied into it, then an add operation is
 * run. Failures travel back as false, with the table layer's text printed by tableCall().
 */
#include "bench/sample_card_file.h"

#include <cstdio>
#include <filesystem>

#include "cards/card_file.h"
#include "cards/sample_cards.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

bool tableCall(tables::TableDeclaration& d, std::uint16_t code, std::int32_t number) {
  if (cards::runOperation(d, code, number).ok()) return true;
  std::fprintf(stderr, "card file: %s\n", tables::errorText().c_str());
  return false;
}

// A card file as the New command makes it, then the cards in one transaction.
bool writeCardFile(const std::string& path, const std::vector<cards::CardRecord>& cards) {
  cards::CardFile file(path);
  tables::TableDeclaration& d = file.declaration();
  cards::CardRecord& record = file.record();
  if (!tableCall(d, tables::kCreateTable) ||
      !tableCall(d, tables::kOpenTable, tables::kModeOpenDenyWrite))
    return false;
  record.setCreated({80000, 1});
  record.setChanged({80000, 1});
  // The header record is added before begin(), so it stays outside the transaction that holds the
  // cards.
  bool ok = tableCall(d, tables::kAddRecord);
  (void)file.begin();  // a failed begin shows in the commit
  for (const cards::CardRecord& c : cards) {
    if (!ok) break;
    record = c;
    ok = tableCall(d, tables::kAddRecord);
  }
  // commit() stands left of the && so that it is called even after a failed add; either failure
  // makes the result false.
  ok = file.commit().ok() && ok;
  tableCall(d, tables::kCloseTable);
  return ok;
}

// Whatever an earlier run left under this name is deleted first.
std::string freshFolder(const std::string& dir, const char* name) {
  std::string folder = dir + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  tables::fileBackend().setTransactionFile(folder + "/bench.tcf");
  return folder;
}

std::vector<cards::CardRecord> sampleCards(std::size_t n) {
  std::vector<cards::CardRecord> cards(n);
  cards::SampleCards sample(1);
  for (cards::CardRecord& c : cards) sample.next(c);
  return cards;
}

}  // namespace quillet::bench
