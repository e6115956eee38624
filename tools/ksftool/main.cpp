// ksftool apply|dump|check|stat: see help.txt beside this file.
#include <cstring>
#include <string>
#include <span>

#include "cli/program_help.h"
#include "cli/standard_options.h"
#include "tools/ksftool/commands.h"

int main(int argc, char** argv) {
  using quillet::cli::kProgramHelp;
  // Asked before the argument count is tested, so a request answered here ends the program with
  // its own status and no usage error.
  if (const auto status = quillet::cli::answerHelpOrVersion(kProgramHelp, argc, argv)) return *status;
  if (argc < 2) return quillet::cli::usageError(kProgramHelp, "no command given");
  // The test above guarantees argc >= 2, so the length cannot wrap: "ksftool dump" gives an empty
  // span, "ksftool dump a" a span of one.
  const std::span<char* const> rest(argv + 2, static_cast<std::size_t>(argc - 2));
  const char* command = argv[1];
  if (std::strcmp(command, "apply") == 0) return quillet::ksftool::runApply(rest);
  if (std::strcmp(command, "dump") == 0) return quillet::ksftool::runDump(rest);
  if (std::strcmp(command, "check") == 0) return quillet::ksftool::runCheck(rest);
  if (std::strcmp(command, "stat") == 0) return quillet::ksftool::runStat(rest);
  return quillet::cli::usageError(kProgramHelp, std::string("unknown command \"") + command + "\"");
}
