// ksftool dump: every record in key order as KEYHEX DATAHEX.
#include <cstdio>

#include "storage/commit/recovery.h"
#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"
#include "tools/ksftool/reading.h"

namespace quillet::ksftool {

// Opening failures have already been reported and cleaned up by openFromArgs, so its status is
// passed straight on.
int runDump(std::span<char* const> args) {
  Options options;
  storage::StorageFile file;
  if (const int status = openFromArgs(args, options, file); status != 0) return status;
  // Leaves out the record whose whole key is the one byte kMarkerKey; a longer key that merely
  // begins with that byte is printed.
  forEachRecord(file, [](const storage::RecordNode& record) {
    if (record.keyLength == 1 && record.bytes()[0] == storage::kMarkerKey) return;
    std::printf("%s %s\n", toHex(record.key()).c_str(), toHex(record.data()).c_str());
  });
  storage::closeStorageFile(file);
  return 0;
}

}  // namespace quillet::ksftool
