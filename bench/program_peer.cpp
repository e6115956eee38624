/*
 * Searches the folders of PATH for an executable, and runs a command as a timed child process. The
 * command is wrapped in time(1), which leaves the peak in a temporary file named after this
 * process's id; the parent waits, then reads and deletes it. Runs within one process share that
 * name and so must not overlap.
 */
#include "bench/program_peer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillet::bench {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::optional<ProgramRun> runProgram(const std::vector<std::string>& argv) {
  // The peak is taken by time(1): a child forked from this process would
  // count this process's resident set as its own until it execs.
  const std::string peakFile = std::filesystem::temp_directory_path() / ("quillet-peer-peak-" + std::to_string(::getpid()));
  std::vector<std::string> timed = {"time", "-f", "%M", "-o", peakFile};
  timed.insert(timed.end(), argv.begin(), argv.end());
  // These pointers refer to the strings in timed, which must stay unchanged until execvp has read
  // them.
  std::vector<char*> args;
  for (const std::string& a : timed) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // Standard error stays connected, so the child's complaints still show.
    const int quiet = ::open("/dev/null", O_RDWR);
    ::dup2(quiet, 0);
    ::dup2(quiet, 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return std::nullopt;
  ProgramRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream peak(peakFile);
  double kilobytes = 0;
  peak >> kilobytes;
  std::filesystem::remove(peakFile);
  // The %M figure is in kilobytes: 2048 becomes 2,097,152 bytes.
  run.peakBytes = kilobytes * 1024;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return run;
  // The -1 marks a child ended by a signal.
  std::fprintf(stderr, "%s: exit status %d\n", argv[0].c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return std::nullopt;
}

}  // namespace quillet::bench
