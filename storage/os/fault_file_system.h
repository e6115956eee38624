// Fault-injecting file layers for crash tests and tools.
//
// Each layer wraps another DosFileSystem and counts positioned writes from 1:
// - FullDiskFileSystem: the N-th write stops short as on a full disk (and,
//   when the disk stays full, every later one transfers nothing).
// - PowerCutFileSystem: the N-th write never happens; the process ends at
//   once with kPowerCutExitStatus, without flushing, unlocking or closing.
// - FailingStepFileSystem: one kind of call (create, write, commit, close,
//   link, replace, remove) fails from its N-th call with a chosen code.
// - WriteCacheFileSystem: a disk with a write cache. Every write since the
//   file's last commit to disk is held; at the power cut (the N-th write)
//   each held write reaches the file or is lost, chosen from a seed, and a
//   lost write may be torn (only its first 256-byte blocks arrive). What
//   was committed before is always kept.
// An N of 0 never fires; the layer then only counts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/os/dos_file.h"

namespace quillet::storage {

inline constexpr int kPowerCutExitStatus = 75;

// Passes every call to the wrapped layer.
class ForwardingFileSystem : public DosFileSystem {
 public:
  explicit ForwardingFileSystem(DosFileSystem& base) : base_(base) {}

  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t close(DosHandle handle) override;
  std::uint16_t duplicate(DosHandle handle, DosHandle& copy) override;
  std::uint16_t readAt(DosHandle handle, std::uint64_t position, void* buffer, std::size_t count,
                       std::size_t& done) override;
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override;
  std::uint16_t fileLength(DosHandle handle, std::uint64_t& length) override;
  std::uint16_t identify(DosHandle handle, FileIdentity& identity) override;
  std::uint16_t setLength(DosHandle handle, std::uint64_t length) override;
  std::uint16_t commit(DosHandle handle) override;
  std::uint16_t lock(DosHandle handle, std::uint64_t position, std::uint64_t length) override;
  std::uint16_t unlock(DosHandle handle, std::uint64_t position, std::uint64_t length) override;
  bool lockingUnavailable() override;
  std::uint16_t remove(const std::string& path) override;
  std::uint16_t rename(const std::string& from, const std::string& to) override;
  std::uint16_t createNew(const std::string& path, std::uint8_t mode, std::uint32_t permissions,
                          DosHandle& handle) override;
  std::uint16_t createUnnamed(const std::string& folder, std::uint8_t mode, std::uint32_t permissions,
                              DosHandle& handle) override;
  std::uint16_t linkUnnamed(DosHandle handle, const std::string& path) override;
  std::uint16_t replace(const std::string& from, const std::string& to) override;

  // Positioned writes seen so far.
  std::uint64_t writes() const { return writes_; }

 protected:
  DosFileSystem& base() { return base_; }
  // Counts one positioned write and answers its number.
  std::uint64_t countWrite() { return ++writes_; }

 private:
  DosFileSystem& base_;
  std::uint64_t writes_ = 0;
};

class FullDiskFileSystem final : public ForwardingFileSystem {
 public:
  FullDiskFileSystem(DosFileSystem& base, std::uint64_t failAt, bool staysFull)
      : ForwardingFileSystem(base), failAt_(failAt), staysFull_(staysFull) {}
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override;

 private:
  std::uint64_t failAt_;
  bool staysFull_;
};

class PowerCutFileSystem final : public ForwardingFileSystem {
 public:
  PowerCutFileSystem(DosFileSystem& base, std::uint64_t cutAt)
      : ForwardingFileSystem(base), cutAt_(cutAt) {}
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override;

 private:
  std::uint64_t cutAt_;
};

class WriteCacheFileSystem final : public ForwardingFileSystem {
 public:
  WriteCacheFileSystem(DosFileSystem& base, std::uint64_t cutAt, std::uint64_t seed)
      : ForwardingFileSystem(base), cutAt_(cutAt), seed_(seed) {}

  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t close(DosHandle handle) override;
  std::uint16_t duplicate(DosHandle handle, DosHandle& copy) override;
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override;
  std::uint16_t setLength(DosHandle handle, std::uint64_t length) override;
  std::uint16_t commit(DosHandle handle) override;
  std::uint16_t remove(const std::string& path) override;
  std::uint16_t rename(const std::string& from, const std::string& to) override;
  std::uint16_t createNew(const std::string& path, std::uint8_t mode, std::uint32_t permissions,
                          DosHandle& handle) override;
  std::uint16_t replace(const std::string& from, const std::string& to) override;

  // Settles every held write as the power cut does, then ends the process.
  [[noreturn]] void cutPower();

 private:
  struct Held;  // one file's committed image and the changes since
  Held* holdFor(DosHandle handle);
  // What is held for `from` is now `to`'s.
  std::uint16_t moveHeld(const std::string& from, const std::string& to);

  std::uint64_t cutAt_;
  std::uint64_t seed_;
  std::map<DosHandle, std::string> fileOf_;  // open handle -> file key
  std::map<std::string, std::shared_ptr<Held>> held_;
};

// Fails one kind of call: from its N-th call on (or only the N-th), `step`
// answers `code` without reaching the disk. A failing write transfers
// nothing; with code 39 it stops short as on a full disk (code 0).
class FailingStepFileSystem final : public ForwardingFileSystem {
 public:
  enum class Step { kCreate, kWrite, kCommit, kClose, kLink, kReplace, kRemove };
  FailingStepFileSystem(DosFileSystem& base, Step step, std::uint64_t failAt, std::uint16_t code,
                        bool keepsFailing = true)
      : ForwardingFileSystem(base), step_(step), failAt_(failAt), code_(code), keepsFailing_(keepsFailing) {}

  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t createNew(const std::string& path, std::uint8_t mode, std::uint32_t permissions,
                          DosHandle& handle) override;
  std::uint16_t createUnnamed(const std::string& folder, std::uint8_t mode, std::uint32_t permissions,
                              DosHandle& handle) override;
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override;
  std::uint16_t commit(DosHandle handle) override;
  std::uint16_t close(DosHandle handle) override;
  std::uint16_t linkUnnamed(DosHandle handle, const std::string& path) override;
  std::uint16_t replace(const std::string& from, const std::string& to) override;
  std::uint16_t remove(const std::string& path) override;

  // Calls of the step seen so far, and how many of them failed.
  std::uint64_t calls() const { return calls_; }
  std::uint64_t failures() const { return failures_; }

 private:
  // Counts one call of `step`; true when it is to fail.
  bool fails(Step step);

  Step step_;
  std::uint64_t failAt_;
  std::uint16_t code_;
  bool keepsFailing_;
  std::uint64_t calls_ = 0;
  std::uint64_t failures_ = 0;
};

// Files the user may read but not write, as a file without write
// permission is to anyone but root: opening one of `paths` (full names) for
// writing, or creating it, answers 5 "Access Denied"; reading opens it.
class ReadOnlyFilesFileSystem final : public ForwardingFileSystem {
 public:
  ReadOnlyFilesFileSystem(DosFileSystem& base, std::vector<std::string> paths)
      : ForwardingFileSystem(base), paths_(std::move(paths)) {}

  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override;
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override;

 private:
  bool readOnly(const std::string& path) const;
  std::vector<std::string> paths_;
};

// A process-wide choice of fault layer, as a tool gives it on its command
// line: "full-disk:N", "full-disk-once:N", "power-cut:N", "write-cache:N:SEED".
struct FaultPlan {
  enum class Kind { kNone, kFullDisk, kFullDiskOnce, kPowerCut, kWriteCache };
  Kind kind = Kind::kNone;
  std::uint64_t at = 0;
  std::uint64_t seed = 0;
};

[[nodiscard]] bool parseFaultPlan(std::string_view text, FaultPlan& plan);
// Wraps the current file layer in the plan's layer for the rest of the
// process (kNone installs nothing) and answers the installed layer, or null.
ForwardingFileSystem* installFaultPlan(const FaultPlan& plan);

}  // namespace quillet::storage
