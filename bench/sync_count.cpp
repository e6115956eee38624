// Counts the syncs of every store in the benchmark: the definitions here
// take the place of the C library's for this program and its libraries,
// then pass each call on.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "bench/child_run.h"

namespace {

std::atomic<std::uint64_t> calls{0};

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  ++calls;
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  ++calls;
  return real(fd);
}

extern "C" int msync(void* address, size_t length, int flags) {
  static auto real = next<int (*)(void*, size_t, int)>("msync");
  if (flags & MS_SYNC) ++calls;
  return real(address, length, flags);
}

std::uint64_t quillet::bench::syncCalls() { return calls.load(); }
