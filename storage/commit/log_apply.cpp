#include "storage/commit/log_apply.h"

#include <vector>

#include "storage/endian.h"
#include "storage/file_damage.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

// Writes `onDisk`, the header read at offset 0, back naming no log.
void writeHeaderWithoutLog(StorageFile& file, FileHeader& onDisk) {
  const std::uint32_t end = dataEnd(onDisk);
  onDisk.setLogStart(end);
  onDisk.setLogEnd(end);
  writeBlocks(*file.disk, 0, kHeaderSize, onDisk.data());
  commitToDisk(*file.disk);
}

}  // namespace

void applyLog(StorageFile& file) {
  std::vector<std::uint8_t> buffer(kMaxEntrySize);
  const std::uint32_t end = file.header.logEnd();
  for (std::uint32_t pos = file.header.logStart(); pos < end;) {
    readExact(*file.disk, pos, kBlockSize, buffer.data());
    const std::uint32_t n = roundToBlock(loadLe16(buffer.data() + page_format::kStoredSizeOffset));
    // invariant: every log entry is 1 to 59 blocks and lies inside the log
    if (n == 0 || n > kMaxEntrySize || n > end - pos) fileDamaged(*file.disk, kErrLogEntry);
    if (n > kBlockSize) readExact(*file.disk, pos + kBlockSize, n - kBlockSize, buffer.data() + kBlockSize);
    writeBlocks(*file.disk, loadLe32(buffer.data() + page_format::kHomeAddressOffset), n, buffer.data());
    pos += n;
  }
}

void resetLog(StorageFile& file) {
  commitToDisk(*file.disk);
  FileHeader onDisk;
  readExact(*file.disk, 0, kHeaderSize, onDisk.data());
  writeHeaderWithoutLog(file, onDisk);
}

void dropLog(StorageFile& file) {
  commitToDisk(*file.disk);
  FileHeader onDisk;
  readExact(*file.disk, 0, kHeaderSize, onDisk.data());
  if (onDisk.changeCounter() != 0) {
    writeHeaderWithoutLog(file, onDisk);
    return;
  }
  // The log was the file's first flush: nothing was there before it.
  setFileSize(*file.disk, 0);
  commitToDisk(*file.disk);
}

}  // namespace quillet::storage
