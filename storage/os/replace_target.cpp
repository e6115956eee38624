/*
 * Walks the chain of symbolic links from a path to the file that a replacement should land on,
 * using lstat so that each link is seen itself. The walk ends at a missing name or a plain file,
 * or is refused with a text for the user. Errors from the system calls come back as DOS codes
 * without such a text.
 */
#include "storage/os/replace_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "storage/os/dos_codes.h"

namespace quillet::storage {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links

std::uint16_t refuse(ReplaceTarget& target, const std::string& path, const std::string& why) {
  target.path.clear();
  target.refusal = path + ": it " + why;
  return dos::kAccessDenied;
}

bool readLink(const std::string& link, std::string& to) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    // readlink cuts a long target without an error, so a full buffer may hold a cut one: 256 bytes
    // returned into 256 are read again into 512.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      to.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::uint16_t resolveReplaceTarget(const std::string& path, ReplaceTarget& target) {
  target = {};
  const uid_t user = ::geteuid();
  std::string at = path;
  bool linked = false;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat st{};
    if (::lstat(at.c_str(), &st) < 0) {
      if (errno != ENOENT) return dosErrorFromErrno(errno);
      target.path = at;  // a new file, where the link (if any) points
      return dos::kOk;
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != user) return refuse(target, path, "is a link that belongs to another user");
      std::string to;
      if (!readLink(at, to)) return dosErrorFromErrno(errno);
      // A relative link counts from the folder of the link: `/a/b` pointing to `c/d` leads to
      // `/a/c/d`.
      at = !to.empty() && to.front() == '/' ? to : folderOf(at) + "/" + to;
      linked = true;
      continue;
    }
    if (!S_ISREG(st.st_mode)) return refuse(target, path, "is not a plain file");
    // A plain file named directly passes here whoever owns it.
    if (linked && st.st_uid != user) return refuse(target, path, "is a link to a file of another user");
    target.path = at;
    return dos::kOk;
  }
  return refuse(target, path, "is a chain of too many links");
}

}  // namespace quillet::storage
