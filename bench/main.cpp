// quillet-bench: runs the storage engine and its peers side by side on one
// machine in one run and prints each figure with the ratio to every peer.
//
//   quillet-bench [--records N] [--reads N] [--commits N] [--cards N] [--vcards N] [--dir DIR]
//
// --cards sets the size of the card file of the load section, --vcards the
// number of cards of the interchange section (peers.cpp).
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

#include "bench/peer.h"
#include "bench/workload.h"

namespace quillet::bench {
namespace {

struct Options {
  std::size_t records = 100000;
  std::size_t reads = 100000;
  std::size_t commits = 1000;
  std::size_t cards = 30000;  // read by the load section
  std::string dir = ".";
};

struct Figures {
  std::string name;
  double insertSeconds = 0, readSeconds = 0, scanSeconds = 0, commitSeconds = 0;
  std::uint64_t bytes = 0;
  bool ok = false;
  std::string error;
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
    } else if (!std::strcmp(argv[i], "--cards")) {
      if (!value(o.cards)) return false;
    } else if (!std::strcmp(argv[i], "--vcards")) {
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

double timed(const std::function<bool()>& work, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  ok = ok && work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Figures measure(Peer& peer, const Options& o, const std::vector<BenchRecord>& records,
                const std::vector<std::string>& keys) {
  Figures f;
  f.name = peer.name();
  std::string folder = o.dir + "/quillet-bench-" + peer.name();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  bool ok = peer.create(folder);
  std::size_t found = 0, seen = 0;
  std::uint64_t scanned = 0;
  f.insertSeconds = timed([&] { return peer.insertAll(records); }, ok);
  f.readSeconds = timed([&] { return peer.readEach(keys, found); }, ok);
  f.scanSeconds = timed([&] { return peer.scanAll(seen, scanned); }, ok);
  std::vector<BenchRecord> extra = makeCardRecords(o.commits, records.size(), 7);
  f.commitSeconds = timed([&] {
    for (const BenchRecord& r : extra)
      if (!peer.commitOne(r)) return false;
    return true;
  }, ok);
  if (ok && (found != keys.size() || seen != records.size())) {
    ok = false;
    peer.close();
    f.error = "found " + std::to_string(found) + " of " + std::to_string(keys.size()) +
              " keys, scanned " + std::to_string(seen) + " of " + std::to_string(records.size());
  }
  f.bytes = peer.diskBytes();
  f.ok = ok;
  if (!ok && f.error.empty()) f.error = peer.error();
  peer.close();
  std::filesystem::remove_all(folder);
  return f;
}

void printRow(const char* label, const std::vector<Figures>& all, double Figures::*field,
              const char* unit, double scale) {
  std::printf("%-28s", label);
  for (const Figures& f : all) std::printf(" %14.3f%s", f.*field * scale, unit);
  for (std::size_t i = 1; i < all.size(); ++i)
    std::printf("   %s/%s %6.2fx", all[0].name.c_str(), all[i].name.c_str(),
                all[i].*field > 0 ? all[0].*field / all[i].*field : 0.0);
  std::printf("\n");
}

}  // namespace

int benchMain(int argc, char** argv, std::vector<std::unique_ptr<Peer>> peers) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: quillet-bench [--records N] [--reads N] [--commits N] [--cards N] [--vcards N] [--dir DIR]\n");
    return 2;
  }
  std::vector<BenchRecord> records = makeCardRecords(o.records, 0, 1);
  std::vector<std::string> keys = randomKeys(o.reads, o.records, 2);
  std::vector<Figures> all;
  for (auto& peer : peers) {
    all.push_back(measure(*peer, o, records, keys));
    if (!all.back().ok) {
      std::fprintf(stderr, "%s failed: %s\n", all.back().name.c_str(), all.back().error.c_str());
      return 1;
    }
  }
  std::printf("%zu records of %zu-byte keys and %zu-byte values, %zu point reads, %zu durable commits\n",
              o.records, kKeyBytes, kValueBytes, o.reads, o.commits);
  std::printf("%-28s", "workload (lower is better)");
  for (const Figures& f : all) std::printf(" %15s", f.name.c_str());
  std::printf("\n");
  printRow("bulk insert, one commit", all, &Figures::insertSeconds, "s", 1);
  printRow("random point reads", all, &Figures::readSeconds, "s", 1);
  printRow("full ordered scan", all, &Figures::scanSeconds, "s", 1);
  printRow("durable commit, per commit", all, &Figures::commitSeconds, "ms", 1000.0 / o.commits);
  std::vector<Figures> sizes = all;
  for (Figures& f : sizes) f.insertSeconds = static_cast<double>(f.bytes) / (1 << 20);
  printRow("file size", sizes, &Figures::insertSeconds, "MB", 1);
  return 0;
}

std::uint64_t folderBytes(const std::string& dir) {
  std::uint64_t total = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

}  // namespace quillet::bench
