#include "storage/dos_file.h"

#include <chrono>
#include <ctime>
#include <vector>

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
  DosHandle in = kNoHandle, out = kNoHandle;
  std::uint16_t r = fs.open(from, open_mode::kReadOnly | open_mode::kDenyWrite, in);
  if (r != dos::kOk) return r;
  r = fs.create(to, open_mode::kReadWrite | open_mode::kDenyAll, out);
  if (r != dos::kOk) {
    (void)fs.close(in);
    return r;
  }
  r = fs.setLength(out, 0);
  std::vector<unsigned char> buffer(kCopyChunk);
  for (std::uint64_t position = 0; r == dos::kOk;) {
    std::size_t got = 0, put = 0;
    r = fs.readAt(in, position, buffer.data(), buffer.size(), got);
    if (r != dos::kOk || got == 0) break;
    r = fs.writeAt(out, position, buffer.data(), got, put);
    if (r == dos::kOk && put < got) r = dos::kAccessDenied;  // disk full
    position += got;
  }
  if (r == dos::kOk) r = fs.commit(out);
  (void)fs.close(in);
  const std::uint16_t closed = fs.close(out);
  if (r == dos::kOk) r = closed;
  if (r != dos::kOk) (void)fs.remove(to);
  return r;
}

std::uint32_t localCalendarSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  return static_cast<std::uint32_t>(timegm(&local));
}

std::uint32_t clockHundredths() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 10);
}

}  // namespace quillet::storage
