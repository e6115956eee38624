// The stores the benchmark runs, ours first so that ratios read ours/peer.
#include <cstdlib>
#include <cstring>

#include "bench/card_editing.h"
#include "bench/card_load.h"
#include "bench/change_exchange_bench.h"
#include "bench/interchange_level.h"
#include "bench/peer.h"
#include "bench/table_level.h"

namespace quillet::bench {
int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers);
std::unique_ptr<Peer> makeEnginePeer();
}

int main(int argc, char** argv) {
  std::vector<std::unique_ptr<quillet::bench::Peer>> peers;
  peers.push_back(quillet::bench::makeEnginePeer());
  peers.push_back(quillet::bench::makeSqlitePeer());
  peers.push_back(quillet::bench::makeLmdbPeer());
  if (int rc = quillet::bench::benchMain(argc, argv, std::move(peers))) return rc;
  // The table level, with the same sizes.
  quillet::bench::TableLevelOptions table;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--records")) table.cards = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--commits")) table.saves = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--rounds")) table.rounds = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--dir")) table.dir = argv[i + 1];
  }
  if (int rc = quillet::bench::runTableLevel(table)) return rc;
  // The program's load of a card file: 30,000 cards unless --cards says otherwise.
  quillet::bench::CardLoadOptions load;
  load.dir = table.dir;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--cards")) load.cards = std::strtoull(argv[i + 1], nullptr, 10);
  if (int rc = quillet::bench::runCardLoad(load)) return rc;
  // Saving and finding in the loaded card file, with as many cards.
  quillet::bench::CardEditingOptions editing;
  editing.dir = load.dir;
  editing.cards = load.cards;
  if (int rc = quillet::bench::runCardEditing(editing)) return rc;
  // The change export and import of as many changed cards.
  quillet::bench::ExchangeBenchOptions changes;
  changes.cards = load.cards;
  changes.dir = load.dir;
  if (int rc = quillet::bench::runChangeExchange(changes)) return rc;
  // Address books in and out: 10,000 vCards unless --vcards says otherwise.
  quillet::bench::InterchangeOptions exchange;
  exchange.dir = load.dir;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--vcards")) exchange.cards = std::strtoull(argv[i + 1], nullptr, 10);
  return quillet::bench::runInterchange(exchange);
}
