/*
 * Replaces a file in one step: the new contents go to a separate file in the target's folder and
 * are renamed over the target only once committed to disk. begin settles the real target, sweeps
 * leftovers and makes the new file, write appends to it, and commit puts it in place, while
 * abandon drops it. A file made for the engine has a name from the start and is not filled through
 * write, but is committed the same way. replaceWholeFile and copyFile run the whole sequence for a
 * byte string and for an existing file.
 */
#include "storage/os/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <vector>

#include "storage/os/replace_target.h"

namespace quillet::storage {

namespace {

constexpr std::size_t kCopyChunk = 16384;

constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kMostNameBytes = 200;  // of the target's name in a hidden name
constexpr std::string_view kMarker = ".quillet-";

std::string randomSuffix() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 generator{std::random_device{}()};
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kLetters[generator() % kLetters.size()];
  return suffix;
}

// The target's own mode bits when it exists; else what a new file gets.
std::uint32_t permissionsFor(const std::string& target, std::optional<std::uint32_t> newFileBits) {
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  if (newFileBits) return *newFileBits;
  // The mask can be read only by setting it, so the next call puts it back at once. A mask of 022
  // gives a new file 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool isLeftoverName(std::string_view name, std::string_view prefix) {
  // The exact length keeps other names out: for a target `card`, `.card.quillet-Ab3xY9` matches,
  // while a suffix of five or seven characters does not.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kSuffixLength) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string temporaryPrefixFor(const std::string& target) {
  // Cut so that the hidden name stays within a file name's 255 bytes.
  const std::string base = std::filesystem::path(target).filename().string().substr(0, kMostNameBytes);
  // At most 1 + 200 + 9 bytes, so 216 with the random suffix.
  return "." + base + std::string(kMarker);
}

std::uint16_t ReplacementFile::begin(const std::string& target, Kind kind,
                                     std::optional<std::uint32_t> newFileBits) {
  abandon();
  kind_ = kind;
  // Set before resolving, so that a failure there is reported under the path the caller gave.
  target_ = target;
  ReplaceTarget resolved;
  if (std::uint16_t r = resolveReplaceTarget(target, resolved)) {
    refusal_ = resolved.refusal;
    return r;
  }
  refusal_.clear();
  target_ = resolved.path;
  written_ = 0;
  // Runs before the new file is made, so the sweep can't meet this object's own file.
  removeLeftovers();
  const std::uint32_t permissions = permissionsFor(target_, newFileBits);
  if (kind == Kind::kNamedForEngine) {
    // Read-only and denying nothing: the engine opens it to write, denying writes.
    return makeNamed(open_mode::kReadOnly | open_mode::kDenyNone, permissions);
  }
  constexpr std::uint8_t kMode = open_mode::kReadWrite | open_mode::kDenyAll;
  const std::uint16_t r = fs_.createUnnamed(folderOf(target_), kMode, permissions, handle_);
  // kInvalidFunction is taken to mean that unnamed files are not available, and a hidden named one
  // serves instead. Other errors go to the caller.
  if (r != dos::kInvalidFunction) return r;
  return makeNamed(kMode, permissions);
}

std::uint16_t ReplacementFile::makeNamed(std::uint8_t mode, std::uint32_t permissions) {
  const std::string stem = folderOf(target_) + "/" + temporaryPrefixFor(target_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = stem + randomSuffix();
    const std::uint16_t r = fs_.createNew(name, mode, permissions, handle_);
    // Only a name already taken earns another random suffix; any other failure ends the search at
    // once.
    if (r == dos::kFileExists) continue;
    if (r == dos::kOk) temporary_ = std::move(name);
    return r;
  }
  return dos::kFileExists;
}

std::uint16_t ReplacementFile::nameUnnamed() {
  const std::string stem = folderOf(target_) + "/" + temporaryPrefixFor(target_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = stem + randomSuffix();
    const std::uint16_t r = fs_.linkUnnamed(handle_, name);
    if (r == dos::kFileExists) continue;
    if (r == dos::kOk) temporary_ = std::move(name);
    return r;
  }
  return dos::kFileExists;
}

std::uint16_t ReplacementFile::write(std::string_view bytes) {
  if (handle_ == kNoHandle || kind_ != Kind::kWritten) return dos::kInvalidHandle;
  std::size_t done = 0;
  const std::uint16_t r = fs_.writeAt(handle_, written_, bytes.data(), bytes.size(), done);
  // Advances by what was reported written even on an error, as the next write starts at this
  // offset. If 100 of 300 bytes arrive with kOk, the caller gets kDiskFull.
  written_ += done;
  if (r != dos::kOk) return r;
  return done < bytes.size() ? dos::kDiskFull : dos::kOk;
}

std::uint16_t ReplacementFile::commit() {
  if (handle_ == kNoHandle) return dos::kInvalidHandle;
  // The data is committed before the file gets a visible name and before the rename, so the
  // target's name is not moved to contents still waiting to be committed.
  std::uint16_t r = fs_.commit(handle_);
  // An empty temporary_ marks a file made unnamed; the rename needs a name to start from, so it
  // gets one now.
  if (r == dos::kOk && temporary_.empty()) r = nameUnnamed();
  // The file stays open across the rename, so that no other writer takes
  // it for a leftover meanwhile.
  if (r == dos::kOk) r = fs_.replace(temporary_, target_);
  if (r != dos::kOk) {
    abandon();
    return r;
  }
  // The rename has used up the hidden name, and a later abandon must not try to remove it.
  temporary_.clear();
  const DosHandle handle = handle_;
  handle_ = kNoHandle;
  // Written, committed and in place: a failing close loses nothing.
  (void)fs_.close(handle);
  return dos::kOk;
}

void ReplacementFile::abandon() {
  release();
  // A file that never got a name has nothing to remove here; closing its handle is all it needs.
  if (!temporary_.empty()) (void)fs_.remove(temporary_);
  temporary_.clear();
}

void ReplacementFile::release() {
  if (handle_ == kNoHandle) return;
  (void)fs_.close(handle_);
  handle_ = kNoHandle;
}

// Hidden files of this target's writers that no writer holds open: a
// killed writer's. The remove of a file still open elsewhere fails (32).
void ReplacementFile::removeLeftovers() const {
  const std::string prefix = temporaryPrefixFor(target_);
  const std::string folder = folderOf(target_);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!isLeftoverName(name, prefix)) continue;
    struct stat st{};
    const std::string path = folder + "/" + name;
    // lstat keeps a link with a matching name from being taken for the file it points to; only
    // plain files of the effective user go on to the remove.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    (void)fs_.remove(path);
  }
}

std::string ReplacementFile::failureText(std::uint16_t code) const {
  if (!refusal_.empty()) return refusal_;  // it names the file itself
  const std::string& name = target_;  // as asked for, until resolved
  switch (code) {
    case dos::kDiskFull: return name + ": the disk is full";
    case dos::kAccessDenied: return name + ": access denied";
    case dos::kFileNotFound:
    case dos::kPathNotFound: return name + ": no such folder";
    case dos::kSharingViolation: return name + ": in use by another program";
    default: return name + ": error " + std::to_string(code);
  }
}

std::uint16_t replaceWholeFile(const std::string& target, std::string_view bytes, std::string& error,
                               std::optional<std::uint32_t> newFileBits) {
  ReplacementFile file;
  std::uint16_t r = file.begin(target, ReplacementFile::Kind::kWritten, newFileBits);
  if (r != dos::kOk) {
    error = (file.refusal().empty() ? "Can't create " : "Can't write ") + file.failureText(r);
    return r;
  }
  r = file.write(bytes);
  if (r == dos::kOk) r = file.commit();
  if (r != dos::kOk) error = "Can't write " + file.failureText(r);
  return r;
}

std::uint16_t copyFile(DosFileSystem& fs, const std::string& from, const std::string& to) {
  DosHandle in = kNoHandle;
  // Opened before the copy begins, so a source that can't be opened leaves the target's folder
  // untouched. Denying writes holds the contents still while they are read.
  std::uint16_t r = fs.open(from, open_mode::kReadOnly | open_mode::kDenyWrite, in);
  if (r != dos::kOk) return r;
  ReplacementFile copy(fs);
  r = copy.begin(to);
  std::vector<char> buffer(kCopyChunk);
  for (std::uint64_t position = 0; r == dos::kOk;) {
    std::size_t got = 0;
    r = fs.readAt(in, position, buffer.data(), buffer.size(), got);
    // Zero bytes with kOk is the end of the source: r stays kOk and the commit follows, also for
    // an empty file. An error leaves r set and skips the commit.
    if (r != dos::kOk || got == 0) break;
    r = copy.write(std::string_view(buffer.data(), got));
    position += got;
  }
  if (r == dos::kOk) r = copy.commit();
  (void)fs.close(in);
  // A refused or failed copy has removed its new file; `to` is as it was.
  return r;
}

}  // namespace quillet::storage
