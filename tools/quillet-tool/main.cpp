// quillet-tool: a command-line companion for card files. Every change goes
// through the table layer's operations, as the program makes them.
#include <string>
#include <vector>

#include "cli/program_help.h"
#include "cli/standard_options.h"
#include "tools/quillet-tool/commands.h"

int main(int argc, char** argv) {
  using quillet::cli::kProgramHelp;
  if (const auto status = quillet::cli::answerHelpOrVersion(kProgramHelp, argc, argv)) return *status;
  if (argc < 2) return quillet::cli::usageError(kProgramHelp, "no command given");
  std::vector<std::string> args(argv + 2, argv + argc);
  const std::string command = argv[1];
  if (command == "new") return quillet::tool::newCommand(args);
  if (command == "sample") return quillet::tool::sampleCommand(args);
  if (command == "list") return quillet::tool::listCommand(args);
  if (command == "check") return quillet::tool::checkCommand(args);
  if (command == "export-changes") return quillet::tool::exportChangesCommand(args);
  if (command == "import-changes") return quillet::tool::importChangesCommand(args);
  if (command == "last-export") return quillet::tool::lastExportCommand(args);
  if (command == "import") return quillet::tool::importCommand(args);
  if (command == "export") return quillet::tool::exportCommand(args);
  if (command == "query") return quillet::tool::queryCommand(args);
  if (command == "duplicates") return quillet::tool::duplicatesCommand(args);
  if (command == "sync") return quillet::tool::syncCommand(args);
  return quillet::cli::usageError(kProgramHelp, "unknown command \"" + command + "\"");
}
