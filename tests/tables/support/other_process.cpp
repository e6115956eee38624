/*
 * Forks a child that waits for a byte on one pipe, runs the next step and writes its int answer to
 * a second pipe, so test and child take strict turns.
 */
#include "other_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace quillet::tables::testing {

OtherProcess::OtherProcess(std::function<int(int)> step) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The child would never see end of file on its read while it held this write end itself.
    close(down[1]);
    close(up[0]);
    char c;
    for (int n = 0; read(down[0], &c, 1) == 1; ++n) {
      int answer = step(n);
      if (write(up[1], &answer, sizeof answer) != sizeof answer) break;
    }
    _exit(0);  // nothing of the test's state is torn down in the child
  }
  close(down[0]);
  close(up[1]);
  toChild_ = down[1];
  fromChild_ = up[0];
}

OtherProcess::~OtherProcess() {
  // Closing this end ends the child's loop; it must come before waitpid, which would otherwise
  // wait forever.
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

int OtherProcess::next() {
  char go = 1;
  int answer = -1;
  if (write(toChild_, &go, 1) != 1) return -1;
  if (read(fromChild_, &answer, sizeof answer) != sizeof answer) return -1;
  return answer;
}

}  // namespace quillet::tables::testing
