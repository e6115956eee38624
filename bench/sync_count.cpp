// Counts the syncs of every store in the benchmark: the definitions here
// take the place of the C library's for this program and its libraries,
// then pass each call on. A write through a descriptor opened for
// synchronous writes (O_SYNC, O_DSYNC) is a sync of its own: LMDB writes
// its meta page so after syncing its data pages.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "bench/child_run.h"

namespace {

std::atomic<std::uint64_t> calls{0};
std::atomic<std::uint64_t> syncWrites{0};

// Descriptors opened for synchronous writes.
constexpr int kTracked = 4096;
std::atomic<bool> synchronous[kTracked];

int tracked(int fd, int flags) {
  if (fd >= 0 && fd < kTracked) synchronous[fd] = (flags & (O_SYNC | O_DSYNC)) != 0;
  return fd;
}

void countWrite(int fd) {
  if (fd >= 0 && fd < kTracked && synchronous[fd]) ++syncWrites;
}

mode_t modeArgument(int flags, va_list& args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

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

#define QUILLET_OPEN(name)                                           \
  extern "C" int name(const char* path, int flags, ...) {            \
    static auto real = next<int (*)(const char*, int, ...)>(#name);  \
    va_list args;                                                    \
    va_start(args, flags);                                           \
    const mode_t mode = modeArgument(flags, args);                   \
    va_end(args);                                                    \
    return tracked(real(path, flags, mode), flags);                  \
  }
QUILLET_OPEN(open)
QUILLET_OPEN(open64)
#undef QUILLET_OPEN

extern "C" int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  tracked(fd, 0);
  return real(fd);
}

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  countWrite(fd);
  return real(fd, data, n);
}

#define QUILLET_PWRITE(name)                                                      \
  extern "C" ssize_t name(int fd, const void* data, size_t n, off_t at) {         \
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>(#name); \
    countWrite(fd);                                                               \
    return real(fd, data, n, at);                                                 \
  }
QUILLET_PWRITE(pwrite)
QUILLET_PWRITE(pwrite64)
#undef QUILLET_PWRITE

std::uint64_t quillet::bench::syncCalls() { return calls.load(); }
std::uint64_t quillet::bench::synchronousWrites() { return syncWrites.load(); }
