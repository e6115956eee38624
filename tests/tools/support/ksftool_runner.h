// Runs build/bin/ksftool as a child process for the tool's tests.
#pragma once

#include <string>
#include <vector>

namespace quillet::tools_test {

struct RunResult {
  int status = -1;  // exit status; -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// A fresh temporary directory, removed with its contents.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// ksftool with these arguments, `input` on its standard input.
RunResult ksftool(const std::vector<std::string>& args, const std::string& input = "");

// A ksftool child running beside the test; killed and reaped if it is still
// running when the object goes away.
class RunningTool {
 public:
  RunningTool(const std::vector<std::string>& args, const std::string& input = "");
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  // False once the child has ended (without waiting for it).
  bool running();
  // Ends the child at once with SIGKILL.
  void kill();
  // Waits for the child's end.
  RunResult wait();

 private:
  Scratch io_;
  int pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace quillet::tools_test

namespace quillet::tools_test {

// What `ksftool dump FILE` prints, read by the engine in this process as a
// fresh reader (read-only, deny none) sees the file.
std::string dumpInProcess(const std::string& path);

}  // namespace quillet::tools_test
