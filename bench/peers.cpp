// The stores the benchmark runs, ours first so that ratios read ours/peer.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bench/card_editing.h"
#include "bench/card_load.h"
#include "bench/change_exchange_bench.h"
#include "bench/import_memory.h"
#include "bench/duplicates_level.h"
#include "bench/interchange_level.h"
#include "bench/peer.h"
#include "bench/sqlite_journal.h"
#include "bench/table_level.h"

namespace quillet::bench {
int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers, bool measureAll);
std::unique_ptr<Peer> makeEnginePeer();
}

namespace {

// The value of option `name`, or nothing.
const char* option(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], name)) return argv[i + 1];
  return nullptr;
}

// True when --sections is absent or names `section` in its comma list.
bool wanted(int argc, char** argv, std::string_view section) {
  const char* list = option(argc, argv, "--sections");
  if (list == nullptr) return true;
  for (std::string_view rest = list; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == section) return true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using quillet::bench::Journal;
  std::vector<std::unique_ptr<quillet::bench::Peer>> peers;
  peers.push_back(quillet::bench::makeEnginePeer());
  peers.push_back(quillet::bench::makeSqlitePeer(Journal::Rollback));
  peers.push_back(quillet::bench::makeSqlitePeer(Journal::Wal));
  peers.push_back(quillet::bench::makeLmdbPeer());
  // Checks every option; measures only when the engine section is wanted.
  if (int rc = quillet::bench::benchMain(argc, argv, std::move(peers), wanted(argc, argv, "engine"))) return rc;
  // The table level, with the same sizes.
  quillet::bench::TableLevelOptions table;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--records")) table.cards = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--commits")) table.saves = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--rounds")) table.rounds = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--dir")) table.dir = argv[i + 1];
  }
  if (wanted(argc, argv, "table"))
    if (int rc = quillet::bench::runTableLevel(table)) return rc;
  // The program's load of a card file: 30,000 cards unless --cards says otherwise.
  quillet::bench::CardLoadOptions load;
  load.dir = table.dir;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--cards")) load.cards = std::strtoull(argv[i + 1], nullptr, 10);
  if (wanted(argc, argv, "load"))
    if (int rc = quillet::bench::runCardLoad(load)) return rc;
  // Saving and finding in the loaded card file, with as many cards.
  quillet::bench::CardEditingOptions editing;
  editing.dir = load.dir;
  editing.cards = load.cards;
  if (wanted(argc, argv, "editing"))
    if (int rc = quillet::bench::runCardEditing(editing)) return rc;
  // The change export and import of as many changed cards, unless --exchange-cards says otherwise.
  quillet::bench::ExchangeBenchOptions changes;
  changes.cards = load.cards;
  changes.dir = load.dir;
  changes.rounds = table.rounds;
  if (const char* n = option(argc, argv, "--exchange-cards")) changes.cards = std::strtoull(n, nullptr, 10);
  if (wanted(argc, argv, "exchange"))
    if (int rc = quillet::bench::runChangeExchange(changes)) return rc;
  // Address books in and out: 10,000 vCards unless --vcards says otherwise.
  quillet::bench::InterchangeOptions exchange;
  exchange.dir = load.dir;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--vcards")) exchange.cards = std::strtoull(argv[i + 1], nullptr, 10);
  if (wanted(argc, argv, "interchange"))
    if (int rc = quillet::bench::runInterchange(exchange)) return rc;
  // Duplicate cards found and merged among 10,000 and 100,000 cards.
  quillet::bench::DuplicatesOptions duplicates;
  duplicates.dir = load.dir;
  if (wanted(argc, argv, "duplicates"))
    if (int rc = quillet::bench::runDuplicates(duplicates)) return rc;
  // Large address books imported under a memory watch.
  quillet::bench::ImportMemoryOptions memory;
  memory.dir = load.dir;
  return wanted(argc, argv, "import-memory") ? quillet::bench::runImportMemory(memory) : 0;
}
