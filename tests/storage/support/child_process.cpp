/*
 * Runs a function in a forked child joined to the parent by two pipes. One carries the answer up;
 * the other carries no data, and closing it tells the child to end. Ending goes through result(),
 * so the answer is read before the child is released and reaped.
 */
#include "tests/storage/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace quillet::storage::testing {

ChildProcess::ChildProcess(std::function<int()> body, std::function<void()> after) {
  int up[2], down[2];
  if (pipe(up) < 0 || pipe(down) < 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(up[0]);
    close(down[1]);
    const int answer = body();
    (void)!write(up[1], &answer, sizeof answer);
    if (after) after();
    char byte;
    (void)!read(down[0], &byte, 1);  // returns when the parent closes its end
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  fromChild_ = up[0];
  toChild_ = down[1];
}

ChildProcess::~ChildProcess() { finish(); }

int ChildProcess::result() {
  if (!haveResult_) {
    // Set before the read, so a failed or short read settles on -1 and is not tried again.
    haveResult_ = true;
    if (read(fromChild_, &result_, sizeof result_) != sizeof result_) result_ = -1;
  }
  return result_;
}

void ChildProcess::letEnd() {
  result();
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
}

int ChildProcess::finish() {
  // The destructor stops here when finish() has already run.
  if (pid_ < 0) return -1;
  letEnd();
  close(fromChild_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillet::storage::testing
