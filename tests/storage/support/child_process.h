// Runs part of a test in a forked child process, for behaviour between
// processes (sharing modes, byte-range locks).
#pragma once

#include <sys/types.h>

#include <functional>

namespace quillet::storage::testing {

class ChildProcess {
 public:
  // The child runs `body` and sends its answer to the parent, then runs
  // `after` (if any) and keeps whatever it holds (open files, locks) until
  // the parent calls finish() or the object goes away.
  explicit ChildProcess(std::function<int()> body, std::function<void()> after = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The answer of `body`, waiting for it; -1 when the child died first.
  int result();
  // Lets the child end without waiting for it.
  void letEnd();
  // Lets the child end and answers its exit status.
  int finish();

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
  bool haveResult_ = false;
  int result_ = -1;
};

}  // namespace quillet::storage::testing
