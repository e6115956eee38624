// The stores the benchmark runs, ours first so that ratios read ours/peer.
#include <cstdlib>
#include <cstring>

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
  return quillet::bench::runTableLevel(table);
}
