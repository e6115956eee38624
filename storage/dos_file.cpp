/*
 * Keeps the process-wide pointer that picks the engine's file layer, and copies whole files
 * through a layer. fileSystem() reads the pointer on every call, so a newly installed layer serves
 * the next call; copyFile uses only the layer passed to it.
 */
#include "storage/dos_file.h"

#include <vector>

#include "clock/clock.h"

namespace quillet::storage {
namespace {

// Never destroyed, so that files closed from static destructors still reach it.
DosFileSystem& posixLayer() {
  static DosFileSystem& layer = *newPosixFileSystem().release();
  return layer;
}

DosFileSystem*& installedLayer() {
  static DosFileSystem* layer = nullptr;
  return layer;
}

constexpr std::size_t kCopyChunk = 16384;

}  // namespace

DosFileSystem& fileSystem() {
  DosFileSystem* layer = installedLayer();
  return layer ? *layer : posixLayer();
}

DosFileSystem* setFileSystem(DosFileSystem* fs) {
  // Never null: with nothing installed it is the POSIX layer, which can be passed back later.
  DosFileSystem* previous = &fileSystem();
  installedLayer() = fs;
  return previous;
}

std::uint16_t copyFile(DosFileSystem& fs, const std::string& from, const std::string& to) {
  DosHandle in = kNoHandle, out = kNoHandle;
  std::uint16_t r = fs.open(from, open_mode::kReadOnly | open_mode::kDenyWrite, in);
  if (r != dos::kOk) return r;
  r = fs.create(to, open_mode::kReadWrite | open_mode::kDenyAll, out);
  if (r != dos::kOk) {
    (void)fs.close(in);
    return r;
  }
  // create leaves an existing file uncut, so a longer old target would keep its tail.
  r = fs.setLength(out, 0);
  std::vector<unsigned char> buffer(kCopyChunk);
  for (std::uint64_t position = 0; r == dos::kOk;) {
    std::size_t got = 0, put = 0;
    r = fs.readAt(in, position, buffer.data(), buffer.size(), got);
    // A 20000-byte file moves as 16384, then 3616 bytes, and the third read gives 0.
    if (r != dos::kOk || got == 0) break;
    r = fs.writeAt(out, position, buffer.data(), got, put);
    if (r == dos::kOk && put < got) r = dos::kAccessDenied;  // disk full
    position += got;
  }
  if (r == dos::kOk) r = fs.commit(out);
  (void)fs.close(in);
  const std::uint16_t closed = fs.close(out);
  if (r == dos::kOk) r = closed;
  // Comes after both closes, since remove answers 32 while a handle is open.
  if (r != dos::kOk) (void)fs.remove(to);
  return r;
}

// Both read the program clock, so that one installed clock sets the time
// for the engine too.
std::uint32_t localCalendarSeconds() { return static_cast<std::uint32_t>(clock::calendarSeconds()); }

std::uint32_t clockHundredths() { return static_cast<std::uint32_t>(clock::hundredths()); }

}  // namespace quillet::storage
