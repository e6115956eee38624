#include "storage/os/dos_file.h"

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

// Both read the program clock, so that one installed clock sets the time
// for the engine too.
std::uint32_t localCalendarSeconds() { return static_cast<std::uint32_t>(clock::calendarSeconds()); }

std::uint32_t clockHundredths() { return static_cast<std::uint32_t>(clock::hundredths()); }

}  // namespace quillet::storage
