// The write-cache disk. Writes go through to the file at once, so reads see
// them as they would see a cache; what the layer holds per file is the image
// the file had at its last commit to disk (taken before the first change
// after it) and the list of changes since. The power cut rebuilds each such
// file from its committed image and the changes that the seed lets through,
// writing it straight through POSIX as the disk itself would after the power
// returns, whatever handles and sharing modes the process held.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "storage/os/fault_file_system.h"

namespace quillet::storage {

struct WriteCacheFileSystem::Held {
  struct Change {
    bool isWrite;             // else a change of length
    std::uint64_t position;   // write position, or the new length
    std::string bytes;        // written bytes
  };
  bool captured = false;  // `committed` holds the image of the last commit
  std::string committed;
  std::vector<Change> changes;
};

namespace {

constexpr std::size_t kTearBlock = 256;

std::string fileKey(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// splitmix64: the same sequence from the same seed in every build.
std::uint64_t nextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void applyWrite(std::string& image, std::uint64_t position, std::string_view bytes) {
  if (image.size() < position + bytes.size()) image.resize(position + bytes.size(), '\0');
  image.replace(position, bytes.size(), bytes);
}

// Replaces the file's contents; a file that cannot be opened keeps what it has.
void writeImage(const std::string& path, const std::string& image) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  bool ok = ::ftruncate(fd, static_cast<off_t>(image.size())) == 0;
  for (std::size_t done = 0; ok && done < image.size();) {
    const ssize_t n = ::pwrite(fd, image.data() + done, image.size() - done, static_cast<off_t>(done));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

std::uint16_t WriteCacheFileSystem::open(const std::string& path, std::uint8_t mode, DosHandle& handle) {
  const std::uint16_t r = base().open(path, mode, handle);
  if (r == dos::kOk) fileOf_[handle] = fileKey(path);
  return r;
}

std::uint16_t WriteCacheFileSystem::create(const std::string& path, std::uint8_t mode,
                                           DosHandle& handle) {
  const std::uint16_t r = base().create(path, mode, handle);
  if (r == dos::kOk) fileOf_[handle] = fileKey(path);
  return r;
}

std::uint16_t WriteCacheFileSystem::createNew(const std::string& path, std::uint8_t mode,
                                              std::uint32_t permissions, DosHandle& handle) {
  const std::uint16_t r = base().createNew(path, mode, permissions, handle);
  if (r == dos::kOk) fileOf_[handle] = fileKey(path);
  return r;
}

std::uint16_t WriteCacheFileSystem::close(DosHandle handle) {
  const auto it = fileOf_.find(handle);
  if (it != fileOf_.end()) {
    fileOf_.erase(it);
  }
  return base().close(handle);
}

std::uint16_t WriteCacheFileSystem::duplicate(DosHandle handle, DosHandle& copy) {
  const std::uint16_t r = base().duplicate(handle, copy);
  const auto it = fileOf_.find(handle);
  if (r == dos::kOk && it != fileOf_.end()) fileOf_[copy] = it->second;
  return r;
}

WriteCacheFileSystem::Held* WriteCacheFileSystem::holdFor(DosHandle handle) {
  const auto it = fileOf_.find(handle);
  if (it == fileOf_.end()) return nullptr;
  auto& slot = held_[it->second];
  if (!slot) slot = std::make_shared<Held>();
  Held* held = slot.get();
  if (!held->captured) {
    std::uint64_t length = 0;
    std::size_t done = 0;
    if (base().fileLength(handle, length) != dos::kOk) return nullptr;
    held->committed.assign(length, '\0');
    if (base().readAt(handle, 0, held->committed.data(), length, done) != dos::kOk) return nullptr;
    held->committed.resize(done);
    held->captured = true;
  }
  return held;
}

std::uint16_t WriteCacheFileSystem::writeAt(DosHandle handle, std::uint64_t position,
                                            const void* buffer, std::size_t count, std::size_t& done) {
  if (countWrite() == cutAt_) cutPower();
  Held* held = holdFor(handle);  // before the write: it takes the committed image
  const std::uint16_t r = base().writeAt(handle, position, buffer, count, done);
  if (held && done > 0) {
    held->changes.push_back({true, position, std::string(static_cast<const char*>(buffer), done)});
  }
  return r;
}

std::uint16_t WriteCacheFileSystem::setLength(DosHandle handle, std::uint64_t length) {
  Held* held = holdFor(handle);
  const std::uint16_t r = base().setLength(handle, length);
  if (held && r == dos::kOk) held->changes.push_back({false, length, {}});
  return r;
}

std::uint16_t WriteCacheFileSystem::commit(DosHandle handle) {
  const std::uint16_t r = base().commit(handle);
  const auto it = fileOf_.find(handle);
  if (r == dos::kOk && it != fileOf_.end()) held_.erase(it->second);
  return r;
}

std::uint16_t WriteCacheFileSystem::remove(const std::string& path) {
  const std::uint16_t r = base().remove(path);
  if (r == dos::kOk) held_.erase(fileKey(path));
  return r;
}

std::uint16_t WriteCacheFileSystem::rename(const std::string& from, const std::string& to) {
  const std::uint16_t r = base().rename(from, to);
  return r == dos::kOk ? moveHeld(from, to) : r;
}

std::uint16_t WriteCacheFileSystem::replace(const std::string& from, const std::string& to) {
  const std::uint16_t r = base().replace(from, to);
  if (r != dos::kOk) return r;
  held_.erase(fileKey(to));  // the replaced file is gone with what it held
  return moveHeld(from, to);
}

std::uint16_t WriteCacheFileSystem::moveHeld(const std::string& from, const std::string& to) {
  const std::uint16_t r = dos::kOk;
  const std::string oldKey = fileKey(from), newKey = fileKey(to);
  for (auto& [handle, key] : fileOf_) {
    if (key == oldKey) key = newKey;
  }
  if (auto it = held_.find(oldKey); it != held_.end()) {
    held_[newKey] = it->second;
    held_.erase(oldKey);
  }
  return r;
}

void WriteCacheFileSystem::cutPower() {
  std::uint64_t state = seed_;
  for (auto& [key, held] : held_) {
    if (!held->captured) continue;
    std::string image = held->committed;
    for (const Held::Change& change : held->changes) {
      const bool arrives = nextRandom(state) % 2 == 0;
      if (!change.isWrite) {
        if (arrives) image.resize(change.position, '\0');
        continue;
      }
      std::size_t length = change.bytes.size();
      if (!arrives) {
        // A lost write may be torn: its first k whole blocks arrive.
        const std::size_t blocks = length / kTearBlock;
        length = blocks == 0 ? 0 : nextRandom(state) % blocks * kTearBlock;
      }
      applyWrite(image, change.position, std::string_view(change.bytes).substr(0, length));
    }
    writeImage(key, image);
  }
  _exit(kPowerCutExitStatus);
}

}  // namespace quillet::storage
