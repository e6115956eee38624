// A store measured by the benchmark: our engine or one of its peers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/sqlite_journal.h"

namespace quillet::bench {

struct BenchRecord {
  std::string key;
  std::string value;
};

// Each call returns false on failure, with a reason in error().
class Peer {
 public:
  virtual ~Peer() = default;
  virtual std::string name() const = 0;
  // Creates a fresh store in the folder `dir` (which exists and is empty).
  virtual bool create(const std::string& dir) = 0;
  // Inserts every record in one durable commit.
  virtual bool insertAll(const std::vector<BenchRecord>& records) = 0;
  // Looks up each key; `found` counts the hits.
  virtual bool readEach(const std::vector<std::string>& keys, std::size_t& found) = 0;
  // Visits every record in key order; `seen` counts them, `bytes` sums values.
  virtual bool scanAll(std::size_t& seen, std::uint64_t& bytes) = 0;
  // Inserts one record in its own durable commit.
  virtual bool commitOne(const BenchRecord& record) = 0;
  // Bytes on disk of everything the store wrote.
  virtual std::uint64_t diskBytes() const = 0;
  virtual void close() = 0;
  const std::string& error() const { return error_; }

 protected:
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

 private:
  std::string error_;
};

std::unique_ptr<Peer> makeSqlitePeer(Journal journal);
std::unique_ptr<Peer> makeLmdbPeer();

// Size of every regular file below `dir`.
std::uint64_t folderBytes(const std::string& dir);

}  // namespace quillet::bench
