// quillet-tool new FILE: a new card file with its header record, as the
// program's New command makes it. An existing file is never replaced.
#include <cstdio>
#include <filesystem>

#include "cards/card_file_names.h"
#include "cards/new_card_file.h"
#include "tables/file_names.h"
#include "cards/now.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

int newCommand(const Arguments& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool new FILE\n", stderr);
    return kUsage;
  }
  // The program's New asks before it replaces a file; the tool cannot ask,
  // so it leaves an existing file alone.
  // A name without an extension makes NAME.qlt.
  const std::string made = cards::NameToMake(args[0]);
  std::string path;
  tables::TableName name = tables::splitTableName(made);
  if (tables::completeFileName(name.file, path) == 0 && std::filesystem::exists(path)) {
    std::fprintf(stderr, "quillet-tool: %s exists; not replaced\n", path.c_str());
    return kFailed;
  }
  bool failed = false;
  cards::MakeCardFile(made, cards::now(), [&failed](const cards::ExchangeFailure& f) {
    reportFailure(f.message, f.code, f.text);
    failed = true;
  });
  return failed ? kFailed : kDone;
}

}  // namespace quillet::tool
