// quillet-tool check FILE: the card file's check (cards/card_file_check.h),
// one line per problem found.
#include <cstdio>

#include "cards/card_file_check.h"
#include "cards/card_file_names.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

int checkCommand(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool check FILE\n", stderr);
    return kUsage;
  }
  cards::CardFileCheck check = cards::CheckCardFile(cards::NameToOpen(args[0]));
  if (check.openError != 0) {
    reportFailure("Can't Open File", check.openError, check.openErrorText);
    return kFailed;
  }
  for (const std::string& problem : check.problems) std::printf("%s\n", problem.c_str());
  return check.sound() ? kDone : kFailed;
}

}  // namespace quillet::tool
