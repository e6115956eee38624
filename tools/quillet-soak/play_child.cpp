/*
 * Runs one program as a forked child inside a given folder, waits for it with a time limit, and
 * hands back its status and everything it printed. The child's two output streams go to files in
 * that folder, not to pipes, so a child that prints a lot cannot block on a reader that is only
 * polling. The files are read back after the wait loop has ended.
 */
#include "tools/quillet-soak/play_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace quillet::soak {

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PlayResult runPlay(const std::string& play, const std::string& folder, const std::string& script,
                   const std::string& fault, int seconds) {
  const std::string out = folder + "/.play-out", err = folder + "/.play-err";
  std::vector<std::string> args{play};
  if (!fault.empty()) args.insert(args.end(), {"--fault", fault});
  args.push_back(script);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete before this loop: a later
  // insertion could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder + "/.state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
    ::execv(play.c_str(), argv.data());
    ::_exit(127);
  }
  PlayResult r;
  if (child < 0) {
    // -2 stands for a failed fork: no child ran, and out and err stay empty.
    r.status = -2;
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      r.status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The -1 of a timeout is kept, since status then only tells of our own SIGKILL. Otherwise an
  // exit with 3 gives 3, and death by signal 11 gives 139.
  if (r.status != -1) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

}  // namespace quillet::soak
