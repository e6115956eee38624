/*
 * Reads a keyed file through the storage engine and builds one line of hex per record: the key, a
 * blank, the data.
 */
#include <cstdio>

#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {

namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char two[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

}  // namespace

std::string dumpInProcess(const std::string& path) {
  using namespace storage;
  StorageFile file;
  initStorageFile(file);
  std::string out;
  if (openStorageFile(file, path.c_str(), nullptr, open_mode::kReadOnly | open_mode::kDenyNone) != 0) {
    closeStorageFile(file);
    return "(cannot open)";
  }
  // A change counter of 0 means no flush has completed, so there is no tree to walk and the result
  // is an empty string.
  if (file.header.changeCounter() != 0) {
    RecordPtr key(newRecord(0, 0));
    for (const RecordNode* n = findNext(file, *key); n != nullptr; n = findNext(file, *key)) {
      if (!(n->keyLength == 1 && n->bytes()[0] == 0xFF)) out += hex(n->key()) + " " + hex(n->data()) + "\n";
      // Each search starts from a copy of the last key, which must move on for the skipped FF
      // record too.
      key.reset(keyCopy(*n));
    }
  }
  closeStorageFile(file);
  return out;
}

}  // namespace quillet::tools_test
