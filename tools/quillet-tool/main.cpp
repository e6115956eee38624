// quillet-tool: a command-line companion for card files. Every change goes
// through the table layer's operations, as the program makes them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/quillet-tool/commands.h"

namespace {

// Printed alone when no command is given, and after the message when the command is unknown. A new
// command needs a line here as well as a branch in main.
constexpr const char* kUsage =
    "usage: quillet-tool new FILE\n"
    "       quillet-tool sample FILE N [--seed S]\n"
    "       quillet-tool list FILE\n"
    "       quillet-tool check FILE\n"
    "       quillet-tool export-changes CARDFILE CHANGEFILE [--category NAME] [--force]\n"
    "       quillet-tool import-changes CARDFILE CHANGEFILE\n"
    "       quillet-tool last-export CARDFILE [--set \"YYYY-MM-DD HH:MM:SS\"]\n"
    "       quillet-tool import FILE.vcf|FILE.csv CARDFILE\n"
    "       quillet-tool export CARDFILE OUT.vcf|OUT.csv [--vcard3] [--category NAME]\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The argc check above must come first: with argc 1 the range would start past its end. With
  // argc 2 it is empty, and the command gets no words.
  std::vector<std::string> args(argv + 2, argv + argc);
  const std::string command = argv[1];
  // Each command sees only the words after its own name, so its args[0] is argv[2]. What it
  // returns becomes the exit code of the process.
  if (command == "new") return quillet::tool::newCommand(args);
  if (command == "sample") return quillet::tool::sampleCommand(args);
  if (command == "list") return quillet::tool::listCommand(args);
  if (command == "check") return quillet::tool::checkCommand(args);
  if (command == "export-changes") return quillet::tool::exportChangesCommand(args);
  if (command == "import-changes") return quillet::tool::importChangesCommand(args);
  if (command == "last-export") return quillet::tool::lastExportCommand(args);
  if (command == "import") return quillet::tool::importCommand(args);
  if (command == "export") return quillet::tool::exportCommand(args);
  // An unknown command returns 2, the same code as a call without a command.
  std::fprintf(stderr, "quillet-tool: unknown command \"%s\"\n%s", command.c_str(), kUsage);
  return 2;
}
