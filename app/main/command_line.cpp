/*
 * Screens the command line before the program proper starts. In both functions an empty result
 * means that the start goes on, and a value is the exit status.
 */
#include "app/main/command_line.h"

#include <string>

#include "cli/program_help.h"
#include "cli/standard_options.h"

namespace quillet::program {

std::optional<int> AnswerHelpOrVersion(int argc, char** argv) {
  return cli::answerHelpOrVersion(cli::kProgramHelp, argc, argv);
}

std::optional<int> RefuseWrongArguments(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments.at(i).startsWith(u'-'))
      return cli::usageError(cli::kProgramHelp, "unknown option " + arguments.at(i).toStdString());
  }
  // The program's name counts too, so one card file makes a size of 2.
  if (arguments.size() > 2) return cli::usageError(cli::kProgramHelp, "one card file at a time");
  return std::nullopt;
}

}  // namespace quillet::program
