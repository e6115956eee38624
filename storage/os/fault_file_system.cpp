/*
 * Simulates disk faults by stacking layers over a real file system: each layer passes a call down
 * to the one it wraps unless its own rule says the call is to fail. The triggers count calls from
 * 1, so a run that repeats the same calls fails at the same place. parseFaultPlan turns a text
 * such as "power-cut:7" into a plan, and installFaultPlan builds the matching layer around the
 * current file system and makes it the current one. A full disk shows itself as a short count with
 * code 0, while other failures answer an error code.
 */
#include "storage/os/fault_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace quillet::storage {

std::uint16_t ForwardingFileSystem::open(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  return base_.open(path, mode, handle);
}
std::uint16_t ForwardingFileSystem::create(const std::string& path, std::uint8_t mode,
                                           DosHandle& handle) {
  return base_.create(path, mode, handle);
}
std::uint16_t ForwardingFileSystem::close(DosHandle handle) { return base_.close(handle); }
std::uint16_t ForwardingFileSystem::duplicate(DosHandle handle, DosHandle& copy) {
  return base_.duplicate(handle, copy);
}
std::uint16_t ForwardingFileSystem::readAt(DosHandle handle, std::uint64_t position, void* buffer,
                                           std::size_t count, std::size_t& done) {
  return base_.readAt(handle, position, buffer, count, done);
}
std::uint16_t ForwardingFileSystem::writeAt(DosHandle handle, std::uint64_t position,
                                            const void* buffer, std::size_t count, std::size_t& done) {
  // Counted before the call goes down, so a write that fails below still has a number. Overrides
  // of writeAt that do their own counting call base().writeAt directly; going through this method
  // would count the write twice.
  countWrite();
  return base_.writeAt(handle, position, buffer, count, done);
}
std::uint16_t ForwardingFileSystem::fileLength(DosHandle handle, std::uint64_t& length) {
  return base_.fileLength(handle, length);
}
std::uint16_t ForwardingFileSystem::setLength(DosHandle handle, std::uint64_t length) {
  return base_.setLength(handle, length);
}
std::uint16_t ForwardingFileSystem::commit(DosHandle handle) { return base_.commit(handle); }
std::uint16_t ForwardingFileSystem::identify(DosHandle handle, FileIdentity& identity) {
  return base_.identify(handle, identity);
}
std::uint16_t ForwardingFileSystem::lock(DosHandle handle, std::uint64_t position, std::uint64_t length) {
  return base_.lock(handle, position, length);
}
std::uint16_t ForwardingFileSystem::unlock(DosHandle handle, std::uint64_t position,
                                           std::uint64_t length) {
  return base_.unlock(handle, position, length);
}
bool ForwardingFileSystem::lockingUnavailable() { return base_.lockingUnavailable(); }
std::uint16_t ForwardingFileSystem::remove(const std::string& path) { return base_.remove(path); }
std::uint16_t ForwardingFileSystem::rename(const std::string& from, const std::string& to) {
  return base_.rename(from, to);
}

std::uint16_t ForwardingFileSystem::createNew(const std::string& path, std::uint8_t mode,
                                              std::uint32_t permissions, DosHandle& handle) {
  return base_.createNew(path, mode, permissions, handle);
}

std::uint16_t ForwardingFileSystem::createUnnamed(const std::string& folder, std::uint8_t mode,
                                                  std::uint32_t permissions, DosHandle& handle) {
  return base_.createUnnamed(folder, mode, permissions, handle);
}

std::uint16_t ForwardingFileSystem::linkUnnamed(DosHandle handle, const std::string& path) {
  return base_.linkUnnamed(handle, path);
}

std::uint16_t ForwardingFileSystem::replace(const std::string& from, const std::string& to) {
  return base_.replace(from, to);
}

std::uint16_t FullDiskFileSystem::writeAt(DosHandle handle, std::uint64_t position,
                                          const void* buffer, std::size_t count, std::size_t& done) {
  const std::uint64_t n = countWrite();
  // With failAt_ 3, writes 1 and 2 pass and write 3 falls short. Write 4 passes when staysFull_ is
  // false and transfers nothing when it is true.
  if (failAt_ == 0 || n < failAt_ || (n > failAt_ && !staysFull_)) {
    return base().writeAt(handle, position, buffer, count, done);
  }
  done = 0;
  // Code 0 with done at 0 is how a full disk is reported here, so a caller has to compare done
  // with count to notice it.
  if (n > failAt_) return dos::kOk;
  // The failing write still fills what room there was: half, in whole
  // 256-byte blocks.
  const std::size_t room = count / 2 / 256 * 256;
  // A count of 1024 leaves room for 512 bytes, and 600 leaves 256, since half of it is 300. A
  // count of 500 leaves none, so the layer below is not called and done keeps the 0 set above.
  return room == 0 ? dos::kOk : base().writeAt(handle, position, buffer, room, done);
}

std::uint16_t PowerCutFileSystem::writeAt(DosHandle handle, std::uint64_t position,
                                          const void* buffer, std::size_t count, std::size_t& done) {
  // Numbers start at 1, so a cutAt_ of 0 never matches. _exit skips static destructors, exit
  // handlers and the flushing of stdio buffers, which an ordinary exit would run and so tidy up
  // after the cut.
  if (countWrite() == cutAt_) _exit(kPowerCutExitStatus);
  return base().writeAt(handle, position, buffer, count, done);
}

// Has a side effect: a call of the chosen step advances calls_, so an override must ask exactly
// once per call. Other steps return early and leave the counters alone. With failAt_ 2, the second
// call fails, and the third fails too only if keepsFailing_ is set.
bool FailingStepFileSystem::fails(Step step) {
  if (step != step_) return false;
  ++calls_;
  const bool fail = failAt_ != 0 && (calls_ == failAt_ || (keepsFailing_ && calls_ > failAt_));
  if (fail) ++failures_;
  return fail;
}

std::uint16_t FailingStepFileSystem::create(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  // The three ways to create a file share one counter: with failAt_ 2, a create followed by a
  // createNew fails at the createNew.
  if (!fails(Step::kCreate)) return ForwardingFileSystem::create(path, mode, handle);
  // Overwrites whatever the caller's variable held, so a failed create cannot leave an older
  // handle looking like the new one.
  handle = kNoHandle;
  return code_;
}

std::uint16_t FailingStepFileSystem::createNew(const std::string& path, std::uint8_t mode,
                                               std::uint32_t permissions, DosHandle& handle) {
  if (!fails(Step::kCreate)) return ForwardingFileSystem::createNew(path, mode, permissions, handle);
  handle = kNoHandle;
  return code_;
}

std::uint16_t FailingStepFileSystem::createUnnamed(const std::string& folder, std::uint8_t mode,
                                                   std::uint32_t permissions, DosHandle& handle) {
  if (!fails(Step::kCreate)) return ForwardingFileSystem::createUnnamed(folder, mode, permissions, handle);
  handle = kNoHandle;
  return code_;
}

std::uint16_t FailingStepFileSystem::writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                                             std::size_t count, std::size_t& done) {
  // Runs whichever step was chosen, so writes() stays right even when this layer is set to fail
  // commits or closes.
  countWrite();
  if (!fails(Step::kWrite)) return base().writeAt(handle, position, buffer, count, done);
  done = 0;
  // The disk-full code is turned into success with nothing transferred, the same signal
  // FullDiskFileSystem gives. Other codes are passed on as errors.
  return code_ == dos::kDiskFull ? dos::kOk : code_;
}

std::uint16_t FailingStepFileSystem::commit(DosHandle handle) {
  return fails(Step::kCommit) ? code_ : ForwardingFileSystem::commit(handle);
}

std::uint16_t FailingStepFileSystem::close(DosHandle handle) {
  // The handle is released all the same, as a failing POSIX close does.
  const std::uint16_t r = ForwardingFileSystem::close(handle);
  // When the step fires, its code replaces the base's answer, even if the base close had failed
  // with another one.
  return fails(Step::kClose) ? code_ : r;
}

std::uint16_t FailingStepFileSystem::linkUnnamed(DosHandle handle, const std::string& path) {
  return fails(Step::kLink) ? code_ : ForwardingFileSystem::linkUnnamed(handle, path);
}

std::uint16_t FailingStepFileSystem::replace(const std::string& from, const std::string& to) {
  return fails(Step::kReplace) ? code_ : ForwardingFileSystem::replace(from, to);
}

std::uint16_t FailingStepFileSystem::remove(const std::string& path) {
  return fails(Step::kRemove) ? code_ : ForwardingFileSystem::remove(path);
}

namespace {

bool parseNumber(std::string_view text, std::uint64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: from_chars stops at the first other character, so "12x" leaves
  // end short of the text's end. Empty text, a sign, a leading space and a number too large for 64
  // bits are refused as well.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Answers false for text it cannot read in full and then leaves plan untouched, because the values
// are gathered in a local copy first.
bool parseFaultPlan(std::string_view text, FaultPlan& plan) {
  static constexpr std::pair<std::string_view, FaultPlan::Kind> kKinds[] = {
      {"full-disk", FaultPlan::Kind::kFullDisk},
      {"full-disk-once", FaultPlan::Kind::kFullDiskOnce},
      {"power-cut", FaultPlan::Kind::kPowerCut},
      {"write-cache", FaultPlan::Kind::kWriteCache}};
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = text.substr(0, colon);
  std::string_view rest = text.substr(colon + 1);
  FaultPlan parsed;
  bool known = false;
  for (const auto& [kindName, kind] : kKinds) {
    if (name == kindName) {
      parsed.kind = kind;
      known = true;
    }
  }
  if (!known) return false;
  const auto second = rest.find(':');
  const bool wantsSeed = parsed.kind == FaultPlan::Kind::kWriteCache;
  // A seed must be there for write-cache and must be absent for the other kinds.
  // "write-cache:5:42" gives at 5 and seed 42, while "write-cache:5" and "power-cut:5:42" are
  // refused.
  if ((second != std::string_view::npos) != wantsSeed) return false;
  if (wantsSeed && !parseNumber(rest.substr(second + 1), parsed.seed)) return false;
  // Without a second colon, second is npos and substr takes all of rest.
  if (!parseNumber(rest.substr(0, second), parsed.at)) return false;
  plan = parsed;
  return true;
}

ForwardingFileSystem* installFaultPlan(const FaultPlan& plan) {
  // Installed layers are never destroyed: the engine may reach them until
  // the process ends, static destructors included.
  static auto& layers = *new std::vector<std::unique_ptr<ForwardingFileSystem>>;
  // Whatever layer is current gets wrapped, so a second plan sits outside the first and sees each
  // call before it.
  DosFileSystem& current = fileSystem();
  std::unique_ptr<ForwardingFileSystem> layer;
  switch (plan.kind) {
    case FaultPlan::Kind::kNone: return nullptr;
    case FaultPlan::Kind::kFullDisk:
      layer = std::make_unique<FullDiskFileSystem>(current, plan.at, true);
      break;
    case FaultPlan::Kind::kFullDiskOnce:
      layer = std::make_unique<FullDiskFileSystem>(current, plan.at, false);
      break;
    case FaultPlan::Kind::kPowerCut:
      layer = std::make_unique<PowerCutFileSystem>(current, plan.at);
      break;
    case FaultPlan::Kind::kWriteCache:
      layer = std::make_unique<WriteCacheFileSystem>(current, plan.at, plan.seed);
      break;
  }
  setFileSystem(layer.get());
  // Moving the owning pointer does not move the layer itself, so the address given to
  // setFileSystem stays valid, also when the vector grows later.
  layers.push_back(std::move(layer));
  return layers.back().get();
}

}  // namespace quillet::storage

namespace quillet::storage {

// Compares the text exactly, so an entry must be spelled just as callers pass the path, case
// included.
bool ReadOnlyFilesFileSystem::readOnly(const std::string& path) const {
  return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
}

std::uint16_t ReadOnlyFilesFileSystem::open(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  // The mask removes the sharing bits, so a read-only open passes whatever sharing it asks for,
  // and write-only and read-write opens are refused.
  if (readOnly(path) && (mode & open_mode::kAccessMask) != open_mode::kReadOnly) {
    handle = kNoHandle;
    return dos::kAccessDenied;
  }
  return ForwardingFileSystem::open(path, mode, handle);
}

std::uint16_t ReadOnlyFilesFileSystem::create(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  // Refused whatever the mode says, unlike open, because creating a file changes it even when the
  // access asked for is reading.
  if (readOnly(path)) {
    handle = kNoHandle;
    return dos::kAccessDenied;
  }
  return ForwardingFileSystem::create(path, mode, handle);
}

}  // namespace quillet::storage
