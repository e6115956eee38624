#include "storage/os/dos_file.h"

#include <vector>

#include "clock/clock.h"
#include "storage/os/replacement_file.h"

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
  DosFileSystem* previous = &fileSystem();
  installedLayer() = fs;
  return previous;
}

std::uint16_t copyFile(DosFileSystem& fs, const std::string& from, const std::string& to) {
  DosHandle in = kNoHandle;
  std::uint16_t r = fs.open(from, open_mode::kReadOnly | open_mode::kDenyWrite, in);
  if (r != dos::kOk) return r;
  ReplacementFile copy(fs);
  r = copy.begin(to);
  std::vector<char> buffer(kCopyChunk);
  for (std::uint64_t position = 0; r == dos::kOk;) {
    std::size_t got = 0;
    r = fs.readAt(in, position, buffer.data(), buffer.size(), got);
    if (r != dos::kOk || got == 0) break;
    r = copy.write(std::string_view(buffer.data(), got));
    position += got;
  }
  if (r == dos::kOk) r = copy.commit();
  (void)fs.close(in);
  // A refused or failed copy has removed its new file; `to` is as it was.
  return r;
}

// Both read the program clock, so that one installed clock sets the time
// for the engine too.
std::uint32_t localCalendarSeconds() { return static_cast<std::uint32_t>(clock::calendarSeconds()); }

std::uint32_t clockHundredths() { return static_cast<std::uint32_t>(clock::hundredths()); }

}  // namespace quillet::storage
