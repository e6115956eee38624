/*
 * Opens one storage file for a reading command and walks its records. openFromArgs parses the
 * arguments, insists on exactly one file and calls openReader; after status 0 the caller has to
 * close the file. forEachRecord moves node by node inside a page and searches the tree again by
 * key at each page's end.
 */
#include "tools/ksftool/reading.h"

#include <cstdio>

#include "cli/program_help.h"
#include "cli/standard_options.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"

namespace quillet::ksftool {

namespace {
constexpr std::uint16_t kReaderMode = storage::open_mode::kReadOnly | storage::open_mode::kDenyNone;
}

bool openReader(storage::StorageFile& file, const std::string& name, const std::string& password) {
  storage::initStorageFile(file);
  const int code = storage::openStorageFile(file, name.c_str(), password.c_str(), kReaderMode);
  if (code == 0) return true;
  std::fprintf(stderr, "ksftool: cannot open %s: %s\n", name.c_str(), describeError(code).c_str());
  return false;
}

int openFromArgs(std::span<char* const> args, Options& options, storage::StorageFile& file) {
  if (!parseOptions(args, false, options)) return cli::kUsageStatus;
  if (options.files.size() != 1) return cli::usageError(cli::kProgramHelp, "one file at a time");
  if (openReader(file, options.files[0], options.password)) return 0;
  // A caller that gets a nonzero status returns at once, so the file has to be closed here.
  storage::closeStorageFile(file);
  return 1;
}

bool hasTree(const storage::StorageFile& file) { return file.header.changeCounter() != 0; }

void forEachRecord(storage::StorageFile& file,
                   const std::function<void(const storage::RecordNode&)>& visit) {
  // A change counter of 0 means there is no tree to search, so visit is not called at all.
  if (!hasTree(file)) return;
  storage::RecordPtr key(storage::newRecord(0, 0));
  storage::RecordNode* node = storage::findNext(file, *key);
  while (node != nullptr) {
    visit(*node);
    // The node is used again after visit returns, so visit must not search the file or do anything
    // else that could evict its page.
    storage::RecordNode* next = storage::inPageSuccessor(node);
    if (next == nullptr) {
      // The search beyond the page may evict it: continue from a key copy.
      key.reset(storage::keyCopy(*node));
      next = storage::findNext(file, *key);
    }
    node = next;
  }
}

}  // namespace quillet::ksftool
