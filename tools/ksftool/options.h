// Command-line options shared by the ksftool commands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/format.h"

namespace quillet::ksftool {

struct Options {
  std::uint16_t mode =
      storage::kModeCreate | storage::open_mode::kReadWrite | storage::open_mode::kDenyWrite;
  std::string password;
  std::string tcf;
  std::uint64_t crashAfterWrites = 0;
  std::optional<std::uint64_t> dropUnsyncedSeed;
  std::uint64_t failWrite = 0;
  unsigned holdOpenSeconds = 0;
  std::optional<unsigned> lockWaitSeconds;
  std::vector<std::string> files;
};

// Parses `args`; only --password and --password-file are accepted unless
// `applyOptions`. On a bad argument prints the reason and the usage and
// answers false.
bool parseOptions(std::span<char* const> args, bool applyOptions, Options& out);

}  // namespace quillet::ksftool
