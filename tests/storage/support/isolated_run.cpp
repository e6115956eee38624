/*
 * Talks to a helper process over two pipes: the constructor forks it, run() writes a time limit
 * and a request, and the helper's serve loop forks one child per request through runChild and
 * writes back how it ended. Request and reply strictly alternate, so a runner handles one request
 * at a time. Closing the request pipe is what ends the helper.
 */
#include "tests/storage/support/isolated_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quillet::storage::testing {

namespace {

constexpr std::size_t kErrorTextLimit = 4000;

// A pipe may hand over fewer bytes than asked, so this loops until n are in. End of file partway
// counts as failure; n == 0 succeeds without a read.
bool readAll(int fd, void* buffer, std::size_t n) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const void* buffer, std::size_t n) {
  const auto* p = static_cast<const char*>(buffer);
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// A four-byte length in native byte order, then the bytes; both ends are forks of one program, so
// no conversion is needed.
bool sendText(int fd, const std::string& text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  return writeAll(fd, &n, sizeof n) && writeAll(fd, text.data(), n);
}

bool receiveText(int fd, std::string& text) {
  std::uint32_t n = 0;
  if (!readAll(fd, &n, sizeof n)) return false;
  text.resize(n);
  return readAll(fd, text.data(), n);
}

std::string readBack(std::FILE* file) {
  std::string text;
  // The child wrote through a duplicate of this descriptor and so moved the shared offset to the
  // end.
  std::rewind(file);
  char chunk[1024];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  if (text.size() > kErrorTextLimit) text.erase(0, text.size() - kErrorTextLimit);
  return text;
}

// One request in a fresh child of the helper.
IsolatedOutcome runChild(const std::function<int(const std::string&)>& work, const std::string& request,
                         unsigned seconds) {
  IsolatedOutcome outcome;
  std::FILE* errors = std::tmpfile();
  if (errors == nullptr) return outcome;
  // Empties the stdio buffers, or the child would inherit pending output and write it a second
  // time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(errors), STDERR_FILENO);
    alarm(seconds);
    const int status = work(request);
    // _exit flushes no stdio buffers, so this must come first.
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  if (pid > 0)
    while (waitpid(pid, &status, 0) < 0) {
    }
  outcome.exited = pid > 0 && WIFEXITED(status);
  // A failed fork gives exited false and -1; a child killed by its alarm gives SIGALRM's number.
  outcome.status = pid < 0 ? -1 : outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  outcome.errorText = readBack(errors);
  std::fclose(errors);
  return outcome;
}

[[noreturn]] void serve(const std::function<int(const std::string&)>& work, int in, int out) {
  std::string request;
  std::uint32_t seconds = 0;
  while (readAll(in, &seconds, sizeof seconds) && receiveText(in, request)) {
    const IsolatedOutcome o = runChild(work, request, seconds);
    const std::int32_t head[2] = {o.exited ? 1 : 0, o.status};
    if (!writeAll(out, head, sizeof head) || !sendText(out, o.errorText)) break;
  }
  _exit(0);
}

}  // namespace

IsolatedRunner::IsolatedRunner(std::function<int(const std::string&)> work) {
  int down[2], up[2];
  if (pipe(down) < 0 || pipe(up) < 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  helper_ = fork();
  if (helper_ < 0) throw std::runtime_error("fork failed");
  if (helper_ == 0) {
    // With its own copy of the write end open, the helper would never read end of file once the
    // runner closes its end.
    close(down[1]);
    close(up[0]);
    serve(work, down[0], up[1]);
  }
  close(down[0]);
  close(up[1]);
  toHelper_ = down[1];
  fromHelper_ = up[0];
}

IsolatedRunner::~IsolatedRunner() {
  // Must precede waitpid: end of file makes serve leave its loop and _exit, and waiting first
  // would hang.
  close(toHelper_);
  close(fromHelper_);
  int status = 0;
  if (helper_ > 0) waitpid(helper_, &status, 0);
}

IsolatedOutcome IsolatedRunner::run(const std::string& request, unsigned seconds) {
  IsolatedOutcome o;
  const std::uint32_t s = seconds;
  std::int32_t head[2] = {0, -1};
  if (!writeAll(toHelper_, &s, sizeof s) || !sendText(toHelper_, request) ||
      !readAll(fromHelper_, head, sizeof head) || !receiveText(fromHelper_, o.errorText))
    throw std::runtime_error("the helper process is gone");
  o.exited = head[0] != 0;
  o.status = head[1];
  return o;
}

std::string describe(const IsolatedOutcome& outcome) {
  if (outcome.exited) return "exit " + std::to_string(outcome.status);
  return "signal " + std::to_string(outcome.status) + " (" + strsignal(outcome.status) + ")";
}

}  // namespace quillet::storage::testing
