/*
 * Builds card files through the table layer for the sections of the benchmark that work on whole
 * card files. freshFolder() comes first, since it points the transaction control file into the new
 * folder; writeCardFile() then creates, fills and closes a file there. Its table operations go
 * through tableCall(), which reads success from the error code that the layer posts.
 */
#include "bench/sample_card_file.h"

#include <cstdio>
#include <filesystem>

#include "cards/card_declarations.h"
#include "cards/sample_cards.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"

namespace quillet::bench {

bool tableCall(tables::TableDeclaration& d, std::uint16_t code, std::int32_t number) {
  tables::OperationArgs args;
  args.numbers[0] = number;
  tables::tableOperation(code, d, args);
  if (tables::errorCode() == 0) return true;
  std::fprintf(stderr, "card file: %s\n", tables::errorText().c_str());
  return false;
}

// A card file as the New command makes it, then the cards in one transaction.
bool writeCardFile(const std::string& path, const std::vector<cards::CardRecord>& cards) {
  // A blank field of 4096 characters with the path at its start, the same form in which the file
  // is opened later.
  std::string name(4096, ' ');
  name.replace(0, path.size(), path);
  cards::CardRecord record;
  cards::ClearRecord(record);
  tables::TableDeclaration d = cards::CardFileDeclaration(name, record);
  if (!tableCall(d, tables::kCreateTable) ||
      !tableCall(d, tables::kOpenTable, tables::kModeOpenDenyWrite))
    return false;
  // The header is the first record added, before the transaction begins, so it exists even when
  // the card list is empty.
  record.setCreated({80000, 1});
  record.setChanged({80000, 1});
  bool ok = tableCall(d, tables::kAddRecord);
  tables::TableDeclaration* list[] = {&d};
  tables::beginTransaction(1, list);
  for (const cards::CardRecord& c : cards) {
    if (!ok) break;
    // The declaration was built over this record, so assigning the card to it is what hands the
    // card to the add.
    record = c;
    ok = tableCall(d, tables::kAddRecord);
  }
  tables::commitTransactions();
  // Looks at the result of the commit before the close below can post a code of its own.
  ok = ok && tables::errorCode() == 0;
  tableCall(d, tables::kCloseTable);
  tables::discardTableState(d);
  return ok;
}

std::string freshFolder(const std::string& dir, const char* name) {
  std::string folder = dir + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  tables::fileBackend().setTransactionFile(folder + "/bench.tcf");
  return folder;
}

std::vector<cards::CardRecord> sampleCards(std::size_t n) {
  std::vector<cards::CardRecord> cards(n);
  // One generator runs through the whole list, so the same n gives the same cards on each run.
  cards::SampleCards sample(1);
  for (cards::CardRecord& c : cards) sample.next(c);
  return cards;
}

}  // namespace quillet::bench
