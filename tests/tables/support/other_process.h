// Another program for tests of locks between processes: a forked child that
// runs a script of steps, one per message from the test, and answers each
// with a number. The child uses its own open of the file (through another
// path to it, so that it does not share the test's open physical file).
#pragma once

#include <sys/types.h>

#include <functional>

namespace quillet::tables::testing {

class OtherProcess {
 public:
  // `step(n)` runs the child's n-th step (from 0) and gives its answer.
  explicit OtherProcess(std::function<int(int)> step);
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // Runs the child's next step and waits for its answer (-1 if it died).
  int next();

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};

}  // namespace quillet::tables::testing
