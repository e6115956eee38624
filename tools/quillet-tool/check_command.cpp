// quillet-tool check FILE: the card file's definition against the card
// declaration (the open refuses a file that differs), the table layer's
// check of its counters and keys, then the engine's own check of the file.
#include <cstdio>

#include "storage/file_header.h"
#include "storage/format.h"
#include "storage/storage_file.h"
#include "storage/tree_check.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_check.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

constexpr uint16_t kReadDenyNone = storage::open_mode::kReadOnly | storage::open_mode::kDenyNone;

// The engine's check of the whole file, on an open of its own.
int engineCheck(const std::string& path) {
  storage::StorageFile file;
  storage::initStorageFile(file);
  if (int rc = storage::openStorageFile(file, path.c_str(), "", kReadDenyNone)) {
    std::printf("cannot open the file for its check: %d\n", rc);
    return 1;
  }
  std::string fault = storage::headerIsSound(file.header) ? "" : "header: not sound";
  if (fault.empty()) fault = storage::checkRecordTree(file);
  storage::closeStorageFile(file);
  if (fault.empty()) return 0;
  std::printf("%s\n", fault.c_str());
  return 1;
}

}  // namespace

int checkCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool check FILE\n", stderr);
    return 2;
  }
  CardFile file(args[0]);
  if (!file.run(tables::kOpenTable, "Can't Open File", kReadDenyNone)) return 1;
  std::vector<std::string> problems = tables::checkTable(file.declaration);
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  // The name the open resolved (a folder and extension added).
  file.run(tables::kTableName, "Can't Name File");
  std::string path = tables::popText();
  file.run(tables::kCloseTable, "Can't Close File");
  int failures = static_cast<int>(problems.size()) + engineCheck(path);
  return failures == 0 ? 0 : 1;
}

}  // namespace quillet::tool
