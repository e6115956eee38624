#include "storage/sync_header.h"

#include "storage/disk_file.h"
#include "storage/page_cache.h"
#include "storage/storage_file.h"

namespace quillet::storage {

int syncHeader(StorageFile& file) {
  if (file.headerCurrent) return 0;
  // Without compatibility sharing no other process writes the file, so a
  // header read once stays current.
  if (!file.compatibilitySharing && file.header.hasSignature()) return 0;

  FileHeader stored;
  const std::uint32_t got = readBlocks(*file.disk, 0, kHeaderSize, stored.data());
  if (got == 0) {
    file.header.setSignature();  // a new, empty file
    return 0;
  }
  if (got < kHeaderSize || !headerIsSound(stored)) return kInvalidHeader;
  if (stored.changeCounter() <= file.header.changeCounter() && file.header.hasSignature()) return 0;

  // Another state of the file: nothing cached from the old one may be used.
  dropCache(file);
  file.header = stored;
  return 0;
}

}  // namespace quillet::storage
