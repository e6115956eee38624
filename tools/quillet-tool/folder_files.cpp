/*
 * Replaces and removes files in one folder through a single directory descriptor, fd_, which also
 * carries the lock. open must succeed first: it takes the lock and only then clears leftovers, so
 * a hidden file that another run is still using is not touched. replace and remove then work on
 * names relative to fd_, and finish syncs the directory and closes it. Failures come back as false
 * with a message in error.
 */
#include "tools/quillet-tool/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "interchange/export_target.h"

namespace quillet::tool {

namespace {

// ".NAME.quillet-part-XXXXXX": a named file a run is about to rename.
constexpr std::string_view kPartMarker = ".quillet-part-";
constexpr std::size_t kSuffixLength = 6;

std::string partName(const std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(kSuffixLength, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return "." + name + std::string(kPartMarker) + suffix;
}

// Whatever passes here is deleted by removeLeftovers, so the dot, the marker and the suffix length
// must all fit, as in ".anna.vcf.quillet-part-x1y2z3".
bool isPartName(std::string_view name) {
  const std::size_t marker = name.rfind(kPartMarker);
  if (!name.starts_with('.') || marker == std::string_view::npos ||
      name.size() != marker + kPartMarker.size() + kSuffixLength)
    return false;
  for (char c : name.substr(marker + kPartMarker.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

FolderFiles::~FolderFiles() {
  if (fd_ >= 0) ::close(fd_);
}

// Reads errno, so it must run before another call can change it.
bool FolderFiles::failed(const std::string& what, std::string& error) const {
  error = "Can't write " + folder_ + (what.empty() ? "" : "/" + what) + ": " + std::strerror(errno);
  return false;
}

bool FolderFiles::open(const std::string& folder, std::string& error) {
  folder_ = folder;
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return failed("", error);
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    error = "Can't write " + folder + ": " + (errno == EWOULDBLOCK ? "another export is writing it" : std::strerror(errno));
    return false;
  }
  removeLeftovers();
  return true;
}

void FolderFiles::removeLeftovers() {
  // closedir also closes the descriptor it reads from, so the scan gets a duplicate and fd_ stays
  // open with its lock.
  const int fd = ::dup(fd_);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::vector<std::string> parts;
  while (const dirent* e = ::readdir(dir))
    if (isPartName(e->d_name)) parts.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : parts) (void)::unlinkat(fd_, name.c_str(), 0);
}

bool FolderFiles::replace(const std::string& name, std::string_view bytes, std::string& error) {
  struct stat old {};
  const bool exists = ::fstatat(fd_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  const mode_t mode = exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0666;
  // Unnamed where the file system can; a hidden name otherwise.
  std::string part;
  int file = ::openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  // These errors mean the file system or kernel lacks O_TMPFILE; others, such as a full disk, are
  // reported.
  if (file < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    part = partName(name);
    file = ::openat(fd_, part.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  if (file < 0) return failed(name, error);
  // The umask trims the mode given at opening, so fchmod restores a replaced file's bits. Syncing
  // before the rename or link keeps the final name from pointing at unwritten data.
  bool ok = interchange::writeAll(file, bytes) && (!exists || ::fchmod(file, mode) == 0) && ::fdatasync(file) == 0;
  if (ok && part.empty()) {
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file);
    // A new name is taken at once; an old one is renamed over.
    if (!exists) {
      ok = ::linkat(AT_FDCWD, unnamed.c_str(), fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    } else {
      // linkat can't replace an existing name, so the file gets a hidden name first and renameat
      // swaps it in.
      part = partName(name);
      ok = ::linkat(AT_FDCWD, unnamed.c_str(), fd_, part.c_str(), AT_SYMLINK_FOLLOW) == 0;
      // With no link made, the cleanup below must not delete a file of that name which this call
      // didn't create.
      if (!ok) part.clear();
    }
  }
  if (ok && !part.empty()) ok = ::renameat(fd_, part.c_str(), fd_, name.c_str()) == 0;
  // unlinkat and close may overwrite errno, which failed still needs.
  const int why = errno;
  if (!ok && !part.empty()) (void)::unlinkat(fd_, part.c_str(), 0);
  ::close(file);
  errno = why;
  return ok || failed(name, error);
}

bool FolderFiles::remove(const std::string& name, std::string& error) {
  return ::unlinkat(fd_, name.c_str(), 0) == 0 || failed(name, error);
}

bool FolderFiles::finish(std::string& error) {
  const bool synced = ::fsync(fd_) == 0;
  ::close(fd_);
  // Keeps the destructor from closing the descriptor again.
  fd_ = -1;
  return synced || failed("", error);
}

}  // namespace quillet::tool
