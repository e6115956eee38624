#include "storage/commit/log_apply.h"

#include <vector>

#include "storage/endian.h"
#include "storage/file_damage.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"

namespace quillet::storage {

namespace {

// Writes `onDisk`, the header read at offset 0, back naming no log.
void writeHeaderWithoutLog(DiskFile& disk, FileHeader& onDisk) {
  const std::uint32_t end = dataEnd(onDisk);
  onDisk.setLogStart(end);
  onDisk.setLogEnd(end);
  writeBlocks(disk, 0, kHeaderSize, onDisk.data());
  commitToDisk(disk);
}

}  // namespace

void applyLog(DiskFile& disk, const FileHeader& header) {
  std::vector<std::uint8_t> buffer(kMaxEntrySize);
  const std::uint32_t end = header.logEnd();
  for (std::uint32_t pos = header.logStart(); pos < end;) {
    readExact(disk, pos, kBlockSize, buffer.data());
    const std::uint32_t n = roundToBlock(loadLe16(buffer.data() + page_format::kStoredSizeOffset));
    // invariant: every log entry is 1 to 59 blocks and lies inside the log
    if (n == 0 || n > kMaxEntrySize || n > end - pos) fileDamaged(disk, kErrLogEntry);
    if (n > kBlockSize) readExact(disk, pos + kBlockSize, n - kBlockSize, buffer.data() + kBlockSize);
    writeBlocks(disk, loadLe32(buffer.data() + page_format::kHomeAddressOffset), n, buffer.data());
    pos += n;
  }
}

void resetLog(DiskFile& disk) {
  commitToDisk(disk);
  FileHeader onDisk;
  readExact(disk, 0, kHeaderSize, onDisk.data());
  writeHeaderWithoutLog(disk, onDisk);
}

void dropLog(DiskFile& disk) {
  commitToDisk(disk);
  FileHeader onDisk;
  readExact(disk, 0, kHeaderSize, onDisk.data());
  if (onDisk.changeCounter() != 0) {
    writeHeaderWithoutLog(disk, onDisk);
    return;
  }
  // The log was the file's first flush: nothing was there before it.
  setFileSize(disk, 0);
  commitToDisk(disk);
}

}  // namespace quillet::storage
