// File services with DOS semantics: the platform layer under the engine.
//
// Every service answers a DOS error code (0 = success). Handles are small
// signed numbers, -1 meaning "none". The layer is an interface so that tests
// and tools can put fault-injecting wrappers between the engine and the disk;
// the engine reaches it only through fileSystem().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "storage/os/dos_codes.h"

namespace quillet::storage {

using DosHandle = std::int16_t;
inline constexpr DosHandle kNoHandle = -1;

// What tells two opens of one file apart from opens of two files.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

class DosFileSystem {
 public:
  virtual ~DosFileSystem() = default;

  // Opens an existing file (3Dh) with the access and sharing of `mode`.
  // A conflict with another open of the same file answers 32.
  [[nodiscard]] virtual std::uint16_t open(const std::string& path, std::uint8_t mode,
                                           DosHandle& handle) = 0;
  // Creates the file when it does not exist (3Ch) and opens it with `mode`.
  // An existing file is opened as it is, never cut: a file that appeared
  // after a failed open keeps its contents.
  [[nodiscard]] virtual std::uint16_t create(const std::string& path, std::uint8_t mode,
                                             DosHandle& handle) = 0;
  [[nodiscard]] virtual std::uint16_t close(DosHandle handle) = 0;
  // A second handle on the same open file: same position-free I/O, same
  // locks and sharing; closing either leaves the other intact.
  [[nodiscard]] virtual std::uint16_t duplicate(DosHandle handle, DosHandle& copy) = 0;

  // Positioned transfers. `done` receives the bytes moved; a read stops
  // short at end of file, a write stops short when the disk is full (both
  // with code 0).
  [[nodiscard]] virtual std::uint16_t readAt(DosHandle handle, std::uint64_t position, void* buffer,
                                             std::size_t count, std::size_t& done) = 0;
  [[nodiscard]] virtual std::uint16_t writeAt(DosHandle handle, std::uint64_t position,
                                              const void* buffer, std::size_t count,
                                              std::size_t& done) = 0;

  [[nodiscard]] virtual std::uint16_t fileLength(DosHandle handle, std::uint64_t& length) = 0;
  // The identity of the open file; 1 where the layer cannot tell it.
  [[nodiscard]] virtual std::uint16_t identify(DosHandle, FileIdentity&) {
    return dos::kInvalidFunction;
  }
  [[nodiscard]] virtual std::uint16_t setLength(DosHandle handle, std::uint64_t length) = 0;
  // Commit to disk (68h): data and length of the file are durable on return.
  [[nodiscard]] virtual std::uint16_t commit(DosHandle handle) = 0;

  // Byte-range locks (5C00h / 5C01h). 33 when another open holds an
  // overlapping range, 1 when the file system offers no locking.
  [[nodiscard]] virtual std::uint16_t lock(DosHandle handle, std::uint64_t position,
                                           std::uint64_t length) = 0;
  [[nodiscard]] virtual std::uint16_t unlock(DosHandle handle, std::uint64_t position,
                                             std::uint64_t length) = 0;
  // True when byte-range locking (and so sharing enforcement) is absent.
  virtual bool lockingUnavailable() = 0;

  // Deletes a file; 32 while another handle has it open.
  [[nodiscard]] virtual std::uint16_t remove(const std::string& path) = 0;
  // Renames a file; 32 while it is open, 80 when the target exists.
  [[nodiscard]] virtual std::uint16_t rename(const std::string& from, const std::string& to) = 0;

  // The steps of writing a file that replaces another (storage/os/replacement_file.h).
  // Creates a file that did not exist, never through a link (80 when the
  // name is taken by anything), with the permission bits `permissions`.
  [[nodiscard]] virtual std::uint16_t createNew(const std::string& path, std::uint8_t mode,
                                                std::uint32_t permissions, DosHandle& handle) {
    (void)path, (void)mode, (void)permissions, handle = kNoHandle;
    return dos::kInvalidFunction;
  }
  // Creates a file without a name in `folder`; 1 where the file system
  // cannot. It disappears when closed unless linkUnnamed names it first.
  [[nodiscard]] virtual std::uint16_t createUnnamed(const std::string& folder, std::uint8_t mode,
                                                    std::uint32_t permissions, DosHandle& handle) {
    (void)folder, (void)mode, (void)permissions, handle = kNoHandle;
    return dos::kInvalidFunction;
  }
  // Gives an unnamed file the name `path`, which must not exist (80). Like
  // createNew, it leaves the folder's commit to the replace() that follows.
  [[nodiscard]] virtual std::uint16_t linkUnnamed(DosHandle handle, const std::string& path) {
    (void)handle, (void)path;
    return dos::kInvalidFunction;
  }
  // Renames `from` over `to`, which may exist (32 while another open has
  // it), and commits the folder's entry to disk.
  [[nodiscard]] virtual std::uint16_t replace(const std::string& from, const std::string& to) {
    (void)from, (void)to;
    return dos::kInvalidFunction;
  }
};

// The POSIX implementation.
std::unique_ptr<DosFileSystem> newPosixFileSystem();

// The layer the engine uses: the POSIX one unless a wrapper was installed.
DosFileSystem& fileSystem();
// Installs `fs` (not owned; nullptr restores the POSIX layer) and returns the
// previous one.
DosFileSystem* setFileSystem(DosFileSystem* fs);

// Local date and time as calendar seconds (seconds since 1970-01-01 00:00
// local time), and the clock in hundredths of a second.
std::uint32_t localCalendarSeconds();
std::uint32_t clockHundredths();

}  // namespace quillet::storage
