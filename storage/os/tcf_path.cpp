#include "storage/os/tcf_path.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "storage/os/dos_codes.h"

namespace quillet::storage {
namespace {

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// The state base directory; a relative XDG_STATE_HOME is ignored, as the
// XDG rules ask.
std::string stateHome() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') return state;
  const std::string home = homeDirectory();
  return home.empty() ? std::string() : home + "/.local/state";
}

// Makes every missing component of `path` with owner-only permissions.
bool makeDirectories(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0700) < 0 && errno != EEXIST) return false;
  }
  return true;
}

// The directory must be a real directory of this user, writable by no one
// else; group and other bits are taken away. "" when it is, else why not.
std::string privacyProblem(const std::string& dir) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) < 0) return dir + " cannot be examined";
  if (S_ISLNK(st.st_mode)) return dir + " is a symbolic link, not a folder of its own";
  if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
  if (st.st_uid != geteuid()) return dir + " belongs to another user";
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) < 0) return dir + " cannot be made owner-only";
  return {};
}

}  // namespace

TcfPlace defaultTcfPlace() {
  const std::string base = stateHome();
  if (base.empty()) return {"", dos::kPathNotFound, "no home or state folder is known"};
  const std::string dir = base + "/quillet";
  if (!makeDirectories(dir)) return {"", dos::kPathNotFound, dir + " cannot be made"};
  if (std::string problem = privacyProblem(dir); !problem.empty())
    return {"", dos::kAccessDenied, std::move(problem)};
  return {dir + "/" + kTcfFileName, 0, {}};
}

void keepControlFilePrivate(const std::string& path) {
  // Without O_NONBLOCK a FIFO under the name would block the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return;  // the open of the control file reports why
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
    (void)::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace quillet::storage
