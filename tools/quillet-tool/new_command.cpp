// quillet-tool new FILE: a new card file with its header record, as the
// program's New command makes it. An existing file is never replaced.
#include <cstdio>
#include <filesystem>

#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "cards/now.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

int newCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool new FILE\n", stderr);
    return 2;
  }
  // The program's New asks before it replaces a file; the tool cannot ask,
  // so it leaves an existing file alone.
  std::string path;
  tables::TableName name = tables::splitTableName(tables::clipName(args[0]));
  if (tables::completeFileName(name.file, path) == 0 && std::filesystem::exists(path)) {
    std::fprintf(stderr, "quillet-tool: %s exists; not replaced\n", path.c_str());
    return 1;
  }
  CardFile file(args[0]);
  if (!file.run(tables::kCreateTable, "Can't Create File")) return 1;
  if (!file.run(tables::kOpenTable, "Can't Open New File", tables::kModeOpenDenyWrite)) return 1;
  cards::ClearRecord(file.record());
  cards::Stamp now = cards::now();
  file.record().setCreated(now);
  file.record().setChanged(now);
  bool added = file.run(tables::kAddRecord, "Can't Add First Record");
  bool closed = file.run(tables::kCloseTable, "Can't Close File");
  return added && closed ? 0 : 1;
}

}  // namespace quillet::tool
