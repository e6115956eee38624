// The stores the benchmark runs, ours first so that ratios read ours/peer.
#include "bench/peer.h"

namespace quillet::bench {
int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers);
std::unique_ptr<Peer> makeEnginePeer();
}

int main(int argc, char** argv) {
  std::vector<std::unique_ptr<quillet::bench::Peer>> peers;
  peers.push_back(quillet::bench::makeEnginePeer());
  peers.push_back(quillet::bench::makeSqlitePeer());
  peers.push_back(quillet::bench::makeLmdbPeer());
  return quillet::bench::benchMain(argc, argv, std::move(peers));
}
