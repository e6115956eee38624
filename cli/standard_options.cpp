#include "cli/standard_options.h"

#include <cstdio>
#include <string>

#include "cli/help_text.h"
#include "cli/version.h"

namespace quillet::cli {

namespace {

// 0 once `text` is on standard output; 1 when it could not be written
// there (a full disk, a closed pipe), as `quillet --help > /dev/full` shows.
int printed(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

std::optional<int> answerHelpOrVersion(std::string_view help, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return printed(help);
    if (arg == "--version") return printed(versionText(helpProgramName(help)));
  }
  return std::nullopt;
}

int usageError(std::string_view help, std::string_view reason) {
  const std::string_view name = helpProgramName(help);
  const std::string_view usage = helpUsageLines(help);
  std::fprintf(stderr, "%.*s: %.*s\n%.*s", static_cast<int>(name.size()), name.data(),
               static_cast<int>(reason.size()), reason.data(), static_cast<int>(usage.size()), usage.data());
  std::fprintf(stderr, "Run '%.*s --help' for more.\n", static_cast<int>(name.size()), name.data());
  return kUsageStatus;
}

}  // namespace quillet::cli
