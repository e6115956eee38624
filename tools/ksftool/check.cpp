// ksftool check: the engine's verification of a whole file.
#include <cstdio>

#include "storage/disk_file.h"
#include "storage/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree_check.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"
#include "tools/ksftool/reading.h"

namespace quillet::ksftool {

// Answers the status from opening if that fails, 1 for a fault and 0 for a sound file. The tree is
// walked only once the header has passed, and the file is closed before either message is printed.
int runCheck(std::span<char* const> args) {
  Options options;
  storage::StorageFile file;
  if (const int status = openFromArgs(args, options, file); status != 0) return status;
  std::string fault = storage::headerIsSound(file.header) ? "" : "header: not sound";
  if (fault.empty()) fault = storage::checkRecordTree(file);
  storage::closeStorageFile(file);
  if (!fault.empty()) {
    std::printf("%s: %s\n", options.files[0].c_str(), fault.c_str());
    return 1;
  }
  std::printf("%s: ok\n", options.files[0].c_str());
  return 0;
}

}  // namespace quillet::ksftool
