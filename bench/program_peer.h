// Another program run as a peer of a workload: its wall time and its peak
// resident set (measured by time(1), which must be installed).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillet::bench {

struct ProgramRun {
  double seconds = 0;
  double peakBytes = 0;  // the child's whole resident set at its peak
};

// True when `program` is found on PATH.
bool onPath(const std::string& program);

// Runs `argv` (argv[0] looked up on PATH) under time(1) with its output
// discarded; nothing when it cannot be started or does not exit with 0
// (said on stderr).
std::optional<ProgramRun> runProgram(const std::vector<std::string>& argv);

}  // namespace quillet::bench
