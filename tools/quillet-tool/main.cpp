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
  const std::string name = argv[1];
  for (const quillet::tool::Command& command : quillet::tool::commands())
    if (command.name == name) return command.run(quillet::tool::Arguments(argv + 2, argv + argc));
  return quillet::cli::usageError(kProgramHelp, "unknown command \"" + name + "\"");
}
