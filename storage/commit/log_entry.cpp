/*
 * Writes one page image or header in whole blocks, choosing between its home address and the end
 * of the log.
 */
#include "storage/commit/log_entry.h"

#include "storage/commit/log_state.h"
#include "storage/endian.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"

namespace quillet::storage {

namespace {
constexpr int kErrEntryLength = 1484;  // stored size beyond the entry's buffer
}

std::uint32_t writeEntry(DiskFile& disk, FileHeader& header, const LogState& log, std::uint8_t* entry,
                         std::size_t length, WriteMode mode) {
  const std::uint32_t blocks = roundToBlock(loadLe16(entry + page_format::kStoredSizeOffset));
  // A stored size that rounds past `length` would make the write read beyond the buffer.
  if (blocks == 0 || blocks > length) internalError(kErrEntryLength);
  std::uint32_t position = loadLe32(entry + page_format::kHomeAddressOffset);
  if (mode == WriteMode::log && position < log.oldDataEnd) {
    position = header.logEnd();
    // Set before the write: when `entry` is the header itself, its logged copy then carries an end
    // that counts its own blocks.
    header.setLogEnd(position + blocks);
  }
  writeBlocks(disk, position, blocks, entry);
  return position;
}

}  // namespace quillet::storage
