/*
 * Runs a piece of work in a forked child and brings its figures back through a pipe as the raw
 * bytes of a Measurement. The child lowers its peak mark and records startBytes before the work
 * begins, and peakGrowth measures against that start. interleavedMedians repeats this round by
 * round across the stores and hands each store's rounds to medianOf.
 */
#include "bench/child_run.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace quillet::bench {
namespace {

// A "Vm...:" line of /proc/self/status, in bytes.
std::uint64_t statusBytes(const char* field) {
  // The field must include the colon, since the number is parsed right behind it: "VmHWM: 2048 kB"
  // gives 2048 * 1024 = 2097152. A missing line gives 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::strtoull(line.c_str() + n, nullptr, 10) * 1024;
  return 0;
}

// Lowers the peak-resident mark to the present resident set.
void resetPeak() {
  malloc_trim(0);
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Set in the child after the fork, so the parent's copy stays 0 and each child has its own start.
std::uint64_t startBytes = 0;

// Bytes this process has passed to write calls so far.
std::uint64_t writtenSoFar() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line))
    if (line.compare(0, 6, "wchar:") == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  return 0;
}

// A pipe may deliver fewer bytes than asked, so reading goes on until n are in; end of file or an
// error before that gives false.
bool readAll(int fd, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool Measurement::fail(const std::string& why) {
  ok = false;
  std::snprintf(error, sizeof error, "%s", why.c_str());
  return false;
}

bool Measurement::run(int field, bool& okSoFar, const std::function<bool()>& work) {
  if (!okSoFar) return false;
  resetPeak();
  const std::uint64_t writtenBefore = writtenSoFar();
  const auto start = std::chrono::steady_clock::now();
  okSoFar = work();
  seconds[field] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writtenBytes[field] = static_cast<double>(writtenSoFar() - writtenBefore);
  workPeakBytes[field] = peakGrowth();
  return okSoFar;
}

Measurement inChild(const std::function<Measurement()>& work) {
  Measurement m;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    m.fail("pipe failed");
    return m;
  }
  // Output still buffered here would be copied into the child and printed twice, as the child also
  // flushes before _exit.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    m.fail("fork failed");
    return m;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    resetPeak();
    startBytes = statusBytes("VmRSS:");
    Measurement r = work();
    r.peakBytes = peakGrowth();
    // Each Measurement::run lowers the peak mark again, so the last reading can miss earlier
    // workloads: after peaks of 50 MB and then 20 MB it may read 20, and the maximum restores 50.
    for (double workPeak : r.workPeakBytes) r.peakBytes = std::max(r.peakBytes, workPeak);
    const bool sent = ::write(pipeFds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    std::fflush(nullptr);
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeFds[1]);
  // With the parent's own write end closed above, a child that dies early shows as end of file
  // instead of blocking the read.
  if (!readAll(pipeFds[0], &m, sizeof m)) m.fail("the measuring process ended without figures");
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return m;
}

double peakGrowth() {
  const std::uint64_t peak = statusBytes("VmHWM:");
  return peak > startBytes ? static_cast<double>(peak - startBytes) : 0;
}

Measurement medianOf(const std::vector<Measurement>& rounds) {
  Measurement m = rounds.front();
  // Fields are taken independently, so the result can mix rounds: 12, 10, 11 give 11, and 10, 11,
  // 12, 14 give 11.5. The rounds must not be empty.
  auto median = [&](auto get) {
    std::vector<double> v;
    for (const Measurement& r : rounds) v.push_back(get(r));
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  for (int i = 0; i < Measurement::kFields; ++i) {
    m.seconds[i] = median([i](const Measurement& r) { return r.seconds[i]; });
    m.workPeakBytes[i] = median([i](const Measurement& r) { return r.workPeakBytes[i]; });
    m.writtenBytes[i] = median([i](const Measurement& r) { return r.writtenBytes[i]; });
  }
  m.peakBytes = median([](const Measurement& r) { return r.peakBytes; });
  m.loadPeakBytes = median([](const Measurement& r) { return r.loadPeakBytes; });
  // The ratio is stored with commits set to 1 below, so syncsPerCommit() on the result gives it
  // back: 6 syncs over 3 commits become 2 over 1.
  m.syncs = median([](const Measurement& r) { return r.syncsPerCommit(); });
  m.syncWrites = median([](const Measurement& r) { return r.commits > 0 ? r.syncWrites / r.commits : 0; });
  m.commits = 1;
  m.count = median([](const Measurement& r) { return r.count; });
  m.diskBytes = static_cast<std::uint64_t>(median([](const Measurement& r) { return static_cast<double>(r.diskBytes); }));
  return m;
}

std::optional<std::vector<Measurement>> interleavedMedians(const std::vector<std::string>& names,
                                                           std::size_t rounds,
                                                           const std::function<Measurement(std::size_t)>& measure) {
  std::vector<std::vector<Measurement>> taken(names.size());
  for (std::size_t round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < names.size(); ++i) {
      Measurement m = inChild([&] { return measure(i); });
      if (!m.ok) {
        std::fprintf(stderr, "%s failed: %s\n", names[i].c_str(), m.error);
        return std::nullopt;
      }
      taken[i].push_back(m);
    }
  std::vector<Measurement> medians;
  for (const auto& r : taken) medians.push_back(medianOf(r));
  return medians;
}

}  // namespace quillet::bench
