// ksftool check: the engine's verification of a whole file.
#include <cstdio>
#include <string>

#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_file.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"
#include "tools/ksftool/reading.h"

namespace quillet::ksftool {

namespace {

// The header on disk of a file that never completed a flush has no tree
// placed: its root page is FFFFFFFF until the first flush writes one.
std::string unflushedHeaderFault(storage::StorageFile& file) {
  std::uint64_t length = 0;
  if (file.header.changeCounter() != 0 || file.header.rootPage() == -1 ||
      storage::fileSystem().fileLength(file.disk->handle, length) != 0 || length < storage::kHeaderSize)
    return "";
  return "header: root page " + std::to_string(file.header.rootPage()) +
         " in a file never flushed (FFFFFFFF until the first flush)";
}

}  // namespace

int runCheck(std::span<char* const> args) {
  Options options;
  storage::StorageFile file;
  if (const int status = openFromArgs(args, options, file); status != 0) return status;
  std::string fault = storage::headerIsSound(file.header) ? "" : "header: not sound";
  if (fault.empty()) fault = unflushedHeaderFault(file);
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
