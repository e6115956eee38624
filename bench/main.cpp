// quillet-bench: runs the storage engine and its peers side by side on one
// machine in one run and prints each figure with the ratio to every peer.
//
//   quillet-bench [--records N] [--reads N] [--commits N] [--rounds N] [--cards N]
//                 [--exchange-cards N] [--vcards N] [--sections LIST] [--dir DIR]
//
// Every store is measured in a child process of its own, the stores taking
// turns round by round (A B C A B C ...), and each figure is the median of
// the rounds; beside each time the peak memory of that workload. Each row
// ends with our figure against the best peer configuration, named. --cards
// sets the size of the card file of the load section, --exchange-cards that
// of the change exchange (default: --cards), --vcards the number of cards of
// the interchange section; --sections picks from engine, table, load,
// editing, exchange, interchange, duplicates, import-memory (comma-separated; default
// all; peers.cpp).
// Each store gets a fresh folder below DIR (default: the current folder),
// removed afterwards.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/figure_rows.h"
#include "bench/sample_card_file.h"
#include "bench/peer.h"
#include "bench/workload.h"

namespace quillet::bench {
namespace {

enum Field { kInsert, kInsertShuffled, kRead, kScan, kCommit };

struct Options {
  std::size_t records = 100000;
  std::size_t reads = 100000;
  std::size_t commits = 1000;
  std::size_t rounds = 3;
  std::size_t cards = 30000;  // read by the load section
  std::string dir = ".";
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    auto value = [&](std::size_t& out) {
      if (i + 1 >= argc) return false;
      out = std::strtoull(argv[++i], nullptr, 10);
      return out > 0;
    };
    if (!std::strcmp(argv[i], "--records")) {
      if (!value(o.records)) return false;
    } else if (!std::strcmp(argv[i], "--reads")) {
      if (!value(o.reads)) return false;
    } else if (!std::strcmp(argv[i], "--commits")) {
      if (!value(o.commits)) return false;
    } else if (!std::strcmp(argv[i], "--rounds")) {
      if (!value(o.rounds)) return false;
    } else if (!std::strcmp(argv[i], "--cards")) {
      if (!value(o.cards)) return false;
    } else if (!std::strcmp(argv[i], "--vcards") || !std::strcmp(argv[i], "--exchange-cards")) {
      std::size_t cards = 0;  // read by their sections (peers.cpp)
      if (!value(cards)) return false;
    } else if (!std::strcmp(argv[i], "--sections") && i + 1 < argc) {
      ++i;  // read by peers.cpp
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      o.dir = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

Measurement measure(Peer& peer, const Options& o, const std::vector<BenchRecord>& records,
                    const std::vector<BenchRecord>& shuffled, const std::vector<std::string>& keys) {
  Measurement m;
  std::string folder = freshFolder(o.dir, ("quillet-bench-" + peer.name()).c_str());
  bool ok = peer.create(folder);
  std::size_t found = 0, seen = 0;
  std::uint64_t scanned = 0;
  m.run(kInsert, ok, [&] { return peer.insertAll(records); });
  m.run(kRead, ok, [&] { return peer.readEach(keys, found); });
  m.run(kScan, ok, [&] { return peer.scanAll(seen, scanned); });
  std::vector<BenchRecord> extra = makeCardRecords(o.commits, records.size(), 7);
  const std::uint64_t syncsBefore = syncCalls(), syncWritesBefore = synchronousWrites();
  m.run(kCommit, ok, [&] {
    for (const BenchRecord& r : extra)
      if (!peer.commitOne(r)) return false;
    return true;
  });
  m.syncs = static_cast<double>(syncCalls() - syncsBefore);
  m.syncWrites = static_cast<double>(synchronousWrites() - syncWritesBefore);
  m.commits = static_cast<double>(o.commits);
  m.diskBytes = peer.diskBytes();
  peer.close();
  std::filesystem::remove_all(folder);
  if (ok && (found != keys.size() || seen != records.size())) {
    m.fail("found " + std::to_string(found) + " of " + std::to_string(keys.size()) + " keys, scanned " +
           std::to_string(seen) + " of " + std::to_string(records.size()));
    return m;
  }
  // The same records again into a fresh store, in shuffled key order.
  folder = freshFolder(o.dir, ("quillet-bench-" + peer.name() + "-shuffled").c_str());
  ok = ok && peer.create(folder);
  m.run(kInsertShuffled, ok, [&] { return peer.insertAll(shuffled); });
  peer.close();
  std::filesystem::remove_all(folder);
  m.ok = ok;
  if (!ok) m.fail(peer.error());
  return m;
}

}  // namespace

int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers, bool measureAll) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: quillet-bench [--records N] [--reads N] [--commits N] [--rounds N] [--cards N]"
                 " [--exchange-cards N] [--vcards N] [--sections LIST] [--dir DIR]\n");
    return 2;
  }
  if (!measureAll) return 0;
  std::vector<BenchRecord> records = makeCardRecords(o.records, 0, 1);
  std::vector<BenchRecord> shuffled = records;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(4));
  std::vector<std::string> keys = randomKeys(o.reads, o.records, 2);
  std::vector<std::string> names;
  for (auto& peer : peers) names.push_back(peer->name());
  std::optional<std::vector<Measurement>> medians = interleavedMedians(
      names, o.rounds, [&](std::size_t i) { return measure(*peers[i], o, records, shuffled, keys); });
  if (!medians) return 1;
  const FigureTable t{names, *medians, 30};
  std::printf("%zu records of %zu-byte keys and %zu-byte values, %zu random point reads, %zu durable commits;\n"
              "medians of %zu interleaved rounds; each time with the peak memory of its workload (above the\n"
              "process's start); the last column is %s against the best peer configuration, named\n",
              o.records, kKeyBytes, kValueBytes, o.reads, o.commits, o.rounds, names[0].c_str());
  printHeading(t);
  printWorkload(t, "bulk insert, ascending keys", kInsert, 1, "s");
  printWorkload(t, "bulk insert, shuffled keys", kInsertShuffled, 1, "s");
  printWorkload(t, "random point reads", kRead, 1, "s");
  printWorkload(t, "full ordered scan", kScan, 1, "s");
  printWorkload(t, "durable commit, per commit", kCommit, 1000.0 / static_cast<double>(o.commits), "ms");
  printRow(t, "sync calls per commit", [](const Measurement& m) { return m.syncs; }, "", false);
  printRow(t, "synchronous writes per commit", [](const Measurement& m) { return m.syncWrites; }, "", false);
  std::printf("%-30s (sync calls: fsync, fdatasync, synchronous msync; synchronous writes: writes through a\n"
              "%-30s  descriptor opened O_SYNC or O_DSYNC, each as durable as a sync: LMDB fdatasyncs its\n"
              "%-30s  data pages, then writes its meta page so, which is its commit point)\n", "", "", "");
  printRow(t, "peak memory, whole run", megabytes(&Measurement::peakBytes), "MB");
  printRow(t, "file size", [](const Measurement& m) { return static_cast<double>(m.diskBytes) / (1 << 20); }, "MB");
  return 0;
}
std::uint64_t folderBytes(const std::string& dir) {
  std::uint64_t total = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

}  // namespace quillet::bench
