#include "storage/os/disk_file.h"

#include <vector>

#include "storage/file_damage.h"
#include "storage/internal_error.h"
#include "storage/os/lock_layout.h"

namespace quillet::storage {

std::unique_ptr<DiskFile> newDiskFile() {
  auto disk = std::make_unique<DiskFile>();
  disk->readerSlot = static_cast<std::uint16_t>(clockHundredths() % lock_layout::kReaderSlotCount);
  return disk;
}

void fileDamaged(DiskFile& disk, int code) {
  if (disk.damage == 0) disk.damage = code;
  throwDamage(code);
}

int damageOf(const DiskFile& disk) { return disk.damage; }

namespace {

std::uint32_t readRaw(DiskFile& disk, std::uint32_t position, std::uint32_t count, std::uint8_t* buffer) {
  if (disk.handle == kNoHandle || count == 0) return 0;
  std::size_t done = 0;
  if (fileSystem().readAt(disk.handle, position, buffer, count, done) != dos::kOk) {
    fileDamaged(disk, kReadFaultCode);
  }
  return static_cast<std::uint32_t>(done);
}

std::uint32_t writeRaw(DiskFile& disk, std::uint32_t position, std::uint32_t count,
                       const std::uint8_t* buffer) {
  if (disk.handle == kNoHandle || count == 0 || disk.writeError != 0) return 0;
  // invariant: nothing more reaches a file once damage was found in it.
  if (disk.damage != 0) {
    disk.writeError = dos::kAccessDenied;
    disk.diskFull = false;
    return 0;
  }
  // invariant: nothing is ever written at or beyond the lock area. Only a
  // damaged file (a log entry's home, a region table) or a file grown to its
  // limit can ask for it; the write fails like one to a full disk.
  if (std::uint64_t{position} + count > lock_layout::kBase) {
    disk.writeError = dos::kAccessDenied;
    disk.diskFull = true;
    return 0;
  }
  std::size_t done = 0;
  const std::uint16_t r = fileSystem().writeAt(disk.handle, position, buffer, count, done);
  if (r != dos::kOk) {
    disk.writeError = r;
    disk.diskFull = false;
    return 0;
  }
  if (done < count) {
    disk.writeError = dos::kAccessDenied;
    disk.diskFull = true;
  }
  return static_cast<std::uint32_t>(done);
}

}  // namespace

std::uint32_t rawTransfer(DiskFile& disk, std::uint32_t position, bool write, std::uint32_t count,
                          std::uint8_t* buffer) {
  return write ? writeRaw(disk, position, count, buffer) : readRaw(disk, position, count, buffer);
}

std::uint32_t readBlocks(DiskFile& disk, std::uint32_t position, std::uint32_t count,
                         std::uint8_t* buffer) {
  if (count % kCipherBlockSize != 0) internalError(kErrReadNotBlocks);
  const std::uint32_t got = readRaw(disk, position, count, buffer);
  if (got == count && disk.keyBlock) {
    for (std::uint32_t at = 0; at < count; at += kCipherBlockSize) decipherBlock(buffer + at, *disk.keyBlock);
  }
  return got;
}

void writeBlocks(DiskFile& disk, std::uint32_t position, std::uint32_t count,
                 const std::uint8_t* buffer) {
  if (count % kCipherBlockSize != 0) internalError(kErrWriteNotBlocks);
  if (!disk.keyBlock) {
    writeRaw(disk, position, count, buffer);
    return;
  }
  std::vector<std::uint8_t> sealed(buffer, buffer + count);
  for (std::uint32_t at = 0; at < count; at += kCipherBlockSize) encipherBlock(sealed.data() + at, *disk.keyBlock);
  writeRaw(disk, position, count, sealed.data());
}

void readExact(DiskFile& disk, std::uint32_t position, std::uint32_t count, std::uint8_t* buffer) {
  // A file shorter than its header or a reference says is damaged.
  if (readBlocks(disk, position, count, buffer) != count) fileDamaged(disk, kErrShortRead);
}

void commitToDisk(DiskFile& disk) {
  if (disk.handle == kNoHandle) return;
  DosFileSystem& fs = fileSystem();
  DosHandle copy = kNoHandle;
  if (fs.duplicate(disk.handle, copy) != dos::kOk) internalError(kErrCommitDuplicate);
  if (fs.close(copy) != dos::kOk) internalError(kErrCommitClose);
  // After a failed fsync the kernel may have dropped the written pages; no
  // later write may build on them (a header pointing at a lost log), so the
  // failure is latched like a failed write.
  const std::uint16_t r = fs.commit(disk.handle);
  if (r != dos::kOk && disk.writeError == 0) disk.writeError = r;
}

void setFileSize(DiskFile& disk, std::uint32_t size) {
  if (disk.handle == kNoHandle) return;
  DosFileSystem& fs = fileSystem();
  std::uint64_t length = 0;
  if (fs.fileLength(disk.handle, length) == dos::kOk && length == size) return;
  (void)fs.setLength(disk.handle, size);
}

}  // namespace quillet::storage
