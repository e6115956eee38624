// Runs pieces of work that may crash, hang or end the process, each in a
// forked child with a time limit, and tells how each ended.
//
// The children are forked by a small helper process made when the runner is
// made: forking a process that has already allocated much (under the address
// sanitizer, whose quarantine keeps freed memory mapped) costs milliseconds
// per fork, forking the helper does not. So the work is a function made
// before that point, and each run passes it a request string.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace quillet::storage::testing {

struct IsolatedOutcome {
  bool exited = false;    // ended by _exit/exit (else by a signal)
  int status = 0;         // exit status, or the signal number
  std::string errorText;  // what the child wrote to stderr (its last 4000 bytes)
};

// "exit 70", "signal 11 (Segmentation fault)" and the like.
std::string describe(const IsolatedOutcome& outcome);

class IsolatedRunner {
 public:
  // Each run's child calls `work` with the request; its result becomes the
  // child's exit status.
  explicit IsolatedRunner(std::function<int(const std::string& request)> work);
  ~IsolatedRunner();
  IsolatedRunner(const IsolatedRunner&) = delete;
  IsolatedRunner& operator=(const IsolatedRunner&) = delete;

  // Runs the work in a fresh child, killed by SIGALRM after `seconds`.
  IsolatedOutcome run(const std::string& request, unsigned seconds);

 private:
  pid_t helper_ = -1;
  int toHelper_ = -1;
  int fromHelper_ = -1;
};

}  // namespace quillet::storage::testing
