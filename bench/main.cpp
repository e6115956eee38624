// quillet-bench: runs the storage engine and its peers side by side on one
// machine in one run and prints each figure with the ratio to every peer.
//
//   quillet-bench [--records N] [--reads N] [--commits N] [--rounds N] [--cards N] [--vcards N] [--dir DIR]
//
// Every store is measured in a child process of its own, the stores taking
// turns round by round (A B C A B C ...), and each figure is the median of
// the rounds. --cards sets the size of the card file of the load section,
// --vcards the number of cards of the interchange section (peers.cpp).
// Each store gets a fresh folder below DIR (default: the current folder),
// removed afterwards.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/peer.h"
#include "bench/workload.h"

namespace quillet::bench {
namespace {

// Indexes into Measurement::seconds, whose kFields slots leave room for more than these four.
enum Field { kInsert, kRead, kScan, kCommit };

struct Options {
  std::size_t records = 100000;
  std::size_t reads = 100000;
  std::size_t commits = 1000;
  std::size_t rounds = 3;
  std::size_t cards = 30000;  // read by the load section
  std::string dir = ".";
};

// Returns false for an unknown option, a missing value or a count of 0, and benchMain() then
// prints the usage line. Fields without an option keep their defaults.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    // Consumes the following argument by advancing i, so the loop does not take the value for an
    // option. Text that does not start with a number converts to 0 and is refused: "--rounds abc"
    // fails like "--rounds 0".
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
    } else if (!std::strcmp(argv[i], "--vcards")) {
      // Checked and then dropped: without this branch the option would be refused as unknown
      // before the later section could read it.
      std::size_t vcards = 0;  // read by the interchange section (peers.cpp)
      if (!value(vcards)) return false;
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      o.dir = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// Chains the steps through ok: after a failure the later steps are not run and their times are
// close to 0, so the times mean something just when ok is still true at the end.
double timed(const std::function<bool()>& work, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  ok = ok && work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One full run of one store, executed in the child process. The order of the steps matters: the
// scan comes before the extra commits, so it must see exactly the bulk-loaded records, and the
// folder is removed after the disk size has been taken.
Measurement measure(Peer& peer, const Options& o, const std::vector<BenchRecord>& records,
                    const std::vector<std::string>& keys) {
  Measurement m;
  std::string folder = o.dir + "/quillet-bench-" + peer.name();
  // Clears what an interrupted earlier run may have left, since create() expects an empty folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  bool ok = peer.create(folder);
  std::size_t found = 0, seen = 0;
  std::uint64_t scanned = 0;
  m.seconds[kInsert] = timed([&] { return peer.insertAll(records); }, ok);
  // Read directly after the bulk insert, before the lookups and the scan can raise the peak
  // further.
  m.loadPeakBytes = peakGrowth();
  m.seconds[kRead] = timed([&] { return peer.readEach(keys, found); }, ok);
  m.seconds[kScan] = timed([&] { return peer.scanAll(seen, scanned); }, ok);
  // Made outside the timed part. The second argument is the number of records already stored,
  // where the bulk load passed 0.
  std::vector<BenchRecord> extra = makeCardRecords(o.commits, records.size(), 7);
  // The counter runs for the whole process, so the syncs of the bulk insert are taken out by
  // subtracting this starting value.
  const std::uint64_t syncsBefore = syncCalls();
  // Times the whole series of commits; the division by their number happens when the row is
  // printed.
  m.seconds[kCommit] = timed([&] {
    for (const BenchRecord& r : extra)
      if (!peer.commitOne(r)) return false;
    return true;
  }, ok);
  m.syncs = static_cast<double>(syncCalls() - syncsBefore);
  m.commits = static_cast<double>(o.commits);
  m.ok = ok;
  if (!ok) m.fail(peer.error());
  // A store that reports success must also have found each key and visited each record. The keys
  // are drawn for the loaded records, so a lower count shows a wrong result rather than an
  // expected miss.
  if (ok && (found != keys.size() || seen != records.size()))
    m.fail("found " + std::to_string(found) + " of " + std::to_string(keys.size()) + " keys, scanned " +
           std::to_string(seen) + " of " + std::to_string(records.size()));
  // Taken while the store is still open, so files that it would remove or shrink on closing are
  // included.
  m.diskBytes = peer.diskBytes();
  peer.close();
  std::filesystem::remove_all(folder);
  return m;
}

// Prints one figure per store, then the first store's figure divided by that of each other store.
// With 2 s against 4 s the ratio reads 0.50x, so below 1 the first store is the lower one. A peer
// figure of 0 prints 0.00x instead of dividing by zero.
void printRow(const char* label, const std::vector<std::string>& names, const std::vector<Measurement>& all,
              const std::function<double(const Measurement&)>& get, const char* unit) {
  std::printf("%-30s", label);
  for (const Measurement& m : all) std::printf(" %12.3f%-2s", get(m), unit);
  for (std::size_t i = 1; i < all.size(); ++i)
    std::printf("   %s/%s %6.2fx", names[0].c_str(), names[i].c_str(),
                get(all[i]) > 0 ? get(all[0]) / get(all[i]) : 0.0);
  std::printf("\n");
}

}  // namespace

// Returns 2 for bad arguments, 1 when a store fails and 0 after printing. The order of peers fixes
// the columns, and the first one is the numerator of the ratios.
int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: quillet-bench [--records N] [--reads N] [--commits N] [--rounds N] [--cards N]"
                 " [--vcards N] [--dir DIR]\n");
    return 2;
  }
  // Built once in the parent; the forked children inherit them, so the stores work on identical
  // data and the making of it is in no timing.
  std::vector<BenchRecord> records = makeCardRecords(o.records, 0, 1);
  std::vector<std::string> keys = randomKeys(o.reads, o.records, 2);
  // Indexed by store first and round second, as medianOf() takes the rounds of one store.
  std::vector<std::vector<Measurement>> rounds(peers.size());
  std::vector<std::string> names;
  for (auto& peer : peers) names.push_back(peer->name());
  for (std::size_t round = 0; round < o.rounds; ++round) {
    // Stores form the inner loop, so a slow drift of the machine touches them all instead of
    // falling on one.
    for (std::size_t i = 0; i < peers.size(); ++i) {
      // The child works on its own copy of the peer. The parent's object is never opened, so each
      // round starts from an untouched one.
      Measurement m = inChild([&] { return measure(*peers[i], o, records, keys); });
      // Stopping at the first failure also keeps the promise that medianOf() receives just rounds
      // that are ok.
      if (!m.ok) {
        std::fprintf(stderr, "%s failed: %s\n", names[i].c_str(), m.error);
        return 1;
      }
      rounds[i].push_back(m);
    }
  }
  std::vector<Measurement> all;
  for (const auto& r : rounds) all.push_back(medianOf(r));
  std::printf("%zu records of %zu-byte keys and %zu-byte values, %zu random point reads, %zu durable commits;\n"
              "medians of %zu interleaved rounds\n",
              o.records, kKeyBytes, kValueBytes, o.reads, o.commits, o.rounds);
  std::printf("%-30s", "workload (lower is better)");
  for (const std::string& n : names) std::printf(" %14s", n.c_str());
  std::printf("\n");
  // Builds a reader for one timing slot, multiplied by scale to reach the unit of the row.
  auto field = [](Field f, double scale) {
    return [f, scale](const Measurement& m) { return m.seconds[f] * scale; };
  };
  printRow("bulk insert, one commit", names, all, field(kInsert, 1), "s");
  printRow("random point reads", names, all, field(kRead, 1), "s");
  printRow("full ordered scan", names, all, field(kScan, 1), "s");
  // The scale turns total seconds into milliseconds per commit: 500 commits in 2 s give 2 * (1000
  // / 500) = 4 ms.
  printRow("durable commit, per commit", names, all, field(kCommit, 1000.0 / static_cast<double>(o.commits)), "ms");
  printRow("syncs per commit", names, all, [](const Measurement& m) { return m.syncs; }, "");
  std::printf("%-30s (fsync, fdatasync and synchronous msync calls; writes through a descriptor\n"
              "%-30s  opened for synchronous writes are not counted)\n", "", "");
  printRow("peak memory, bulk insert", names, all, megabytes(&Measurement::loadPeakBytes), "MB");
  printRow("peak memory, whole run", names, all, megabytes(&Measurement::peakBytes), "MB");
  printRow("file size", names, all, [](const Measurement& m) { return static_cast<double>(m.diskBytes) / (1 << 20); }, "MB");
  return 0;
}

// Adds up file lengths through all subfolders; the directories themselves do not count.
std::uint64_t folderBytes(const std::string& dir) {
  std::uint64_t total = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

}  // namespace quillet::bench
