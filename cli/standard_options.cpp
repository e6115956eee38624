#include "cli/standard_options.h"

#include <cstdio>
#include <string>

#include "cli/help_text.h"
#include "cli/version.h"

namespace quillet::cli {

std::optional<int> answerHelpOrVersion(std::string_view help, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fwrite(help.data(), 1, help.size(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(versionText(helpProgramName(help)).c_str(), stdout);
      return 0;
    }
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
