#include "storage/tcf_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
// else; group and other bits are taken away.
bool ownedPrivately(const std::string& dir) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) < 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) < 0) return false;
  return true;
}

}  // namespace

std::string defaultTcfPath() {
  const std::string base = stateHome();
  if (base.empty()) return {};
  const std::string dir = base + "/quillet";
  if (!makeDirectories(dir) || !ownedPrivately(dir)) return {};
  return dir + "/" + kTcfFileName;
}

}  // namespace quillet::storage
