/*
 * Starts ksftool as a child with its three standard streams tied to files in a scratch folder, and
 * reads the results back from there. Files instead of pipes mean that a child with much output
 * never waits for the test to read it. running, wait and the destructor share ended_, which makes
 * sure the child is reaped once.
 */
#include "tests/tools/support/ksftool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillet::tools_test {

Scratch::Scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ksftool-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

RunningTool::RunningTool(const std::vector<std::string>& args, const std::string& input) {
  const std::string in = io_.file("in"), out = io_.file("out"), err = io_.file("err");
  writeFile(in, input);
  pid_ = fork();
  if (pid_ == 0) {
    const int fdIn = open(in.c_str(), O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    const std::string tool = std::string(QUILLET_BIN_DIR) + "/ksftool";
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    // Reached only if execv fails. _exit keeps the child from flushing stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // A failed fork counts as ended, so nothing later signals or waits for pid -1, which would mean
  // other processes.
  if (pid_ < 0) ended_ = true;
}

RunningTool::~RunningTool() {
  if (ended_) return;
  kill();
  (void)wait();
}

bool RunningTool::running() {
  if (ended_) return false;
  int status = 0;
  // With WNOHANG waitpid gives 0 while the child still runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

void RunningTool::kill() {
  // Once reaped, the number may belong to another process, so it is no longer signalled.
  if (!ended_) ::kill(pid_, SIGKILL);
}

RunResult RunningTool::wait() {
  if (!ended_) {
    int status = 0;
    ended_ = true;
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) status_ = WEXITSTATUS(status);
  }
  // A later call skips the waiting and gives the kept status with the files read again.
  return RunResult{status_, readFile(io_.file("out")), readFile(io_.file("err"))};
}

RunResult ksftool(const std::vector<std::string>& args, const std::string& input) {
  RunningTool tool(args, input);
  return tool.wait();
}

}  // namespace quillet::tools_test
