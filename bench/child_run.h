// Measurements taken in a child process each, so that every store starts
// from the same memory and process state, and rounds can alternate between
// stores (A B A B ...) without one store's leftovers weighing on the next.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet::bench {

struct Measurement {
  static constexpr int kFields = 8;
  double seconds[kFields] = {};
  double workPeakBytes[kFields] = {};  // peak of the resident set during each workload, above the start
  double writtenBytes[kFields] = {};   // bytes each workload passed to write calls
  double peakBytes = 0;   // growth of the resident set over the run
  double loadPeakBytes = 0;  // the same up to the end of the first workload
  double syncs = 0;       // fsync/fdatasync/msync calls in the measured commits
  double syncWrites = 0;  // writes through synchronous descriptors in them
  double commits = 0;     // commits those syncs were counted over
  double count = 0;       // what the workload counted, for a check across stores
  std::uint64_t diskBytes = 0;
  bool ok = false;
  char error[240] = {};

  bool fail(const std::string& why);
  // Runs workload `field` unless an earlier one failed: its time, its peak
  // memory and the bytes it wrote go to that field. Answers `ok` afterwards.
  bool run(int field, bool& ok, const std::function<bool()>& work);
  double syncsPerCommit() const { return commits > 0 ? syncs / commits : 0; }
};

// Runs `work` in a forked child (its peak memory and syncs recorded around
// it) and returns what the child measured.
Measurement inChild(const std::function<Measurement()>& work);

// A reader of one byte-count field of a Measurement, in MB.
inline std::function<double(const Measurement&)> megabytes(double Measurement::*field) {
  return [field](const Measurement& m) { return m.*field / (1 << 20); };
}

// Median of each field over the rounds (the rounds must be ok).
Measurement medianOf(const std::vector<Measurement>& rounds);

// Measures each of the named stores `rounds` times, each time in a child of
// its own, the stores taking turns (A B C A B C ...); answers the medians in
// the stores' order, or nothing when a store failed (its reason on stderr).
std::optional<std::vector<Measurement>> interleavedMedians(const std::vector<std::string>& names,
                                                           std::size_t rounds,
                                                           const std::function<Measurement(std::size_t)>& measure);

// Reader of one field of the per-workload arrays, in the given unit.
inline std::function<double(const Measurement&)> fieldOf(double (Measurement::*array)[Measurement::kFields],
                                                         int field, double scale) {
  return [array, field, scale](const Measurement& m) { return (m.*array)[field] * scale; };
}

// Growth of the peak resident set since the child started.
double peakGrowth();

// Calls of fsync, fdatasync and msync made by this process so far.
std::uint64_t syncCalls();

// Writes through descriptors opened with O_SYNC or O_DSYNC so far.
std::uint64_t synchronousWrites();

}  // namespace quillet::bench
