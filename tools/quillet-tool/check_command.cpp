// quillet-tool check FILE: the card file's check (cards/card_file_check.h)
// with its details file's, one line per problem found, then how many
// details rows are of cards that are gone.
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
  if (check.goneRows > 0)
    std::printf("details: rows of cards that are gone, which the next load removes: %zu\n", check.goneRows);
  if (check.tombstones > 0)
    std::printf("details: rows of deleted cards, kept until the server has their deletion: %zu\n",
                check.tombstones);
  return check.sound() ? kDone : kFailed;
}

}  // namespace quillet::tool
