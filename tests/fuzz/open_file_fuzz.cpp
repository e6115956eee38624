// Whole files from the fuzzer, opened read-only and read/write and walked
// as the hostile-file tests do. The fatal report is an accepted end: its
// hook jumps back here, closes what the engine left open, empties the
// engine's list of held operation locks (whose files the jump abandoned,
// and whose memory may come from this input), frees what it had allocated
// for the input and goes on with the next one (run with -detect_leaks=0:
// the jump skips the engine's own frees).
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <string>

#include "storage/internal_error.h"
#include "storage/os/fault_file_system.h"
#include "storage/commit/operation_locks.h"
#include "tests/storage/support/hostile_walk.h"

using namespace quillet::storage;

namespace {

// Every allocation carries a header; those made while an input runs are
// linked, so that after a jump out of the engine they can all be freed.
struct alignas(16) Block {
  Block* prev;
  Block* next;
  bool linked;
};
Block live{&live, &live, false};
bool tracking = false;

void* allocate(std::size_t n) {
  auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + n));
  if (b == nullptr) throw std::bad_alloc();
  b->linked = tracking;
  b->prev = b->next = nullptr;
  if (tracking) {
    b->prev = live.prev;
    b->next = &live;
    live.prev->next = b;
    live.prev = b;
  }
  return b + 1;
}

void unlink(Block* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  Block* b = static_cast<Block*>(p) - 1;
  if (b->linked) unlink(b);
  std::free(b);
}

void releaseInputAllocations() {
  while (live.next != &live) {
    Block* b = live.next;
    unlink(b);
    std::free(b);
  }
}

// Remembers the handles the engine holds, so that a jump out of it can
// close them (their sharing locks would refuse the next open).
class HandleTracker final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    return keep(ForwardingFileSystem::open(path, mode, handle), handle);
  }
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    return keep(ForwardingFileSystem::create(path, mode, handle), handle);
  }
  std::uint16_t duplicate(DosHandle handle, DosHandle& copy) override {
    return keep(ForwardingFileSystem::duplicate(handle, copy), copy);
  }
  std::uint16_t close(DosHandle handle) override {
    open_.erase(handle);
    return ForwardingFileSystem::close(handle);
  }
  void closeAll() {
    while (!open_.empty()) (void)close(*open_.begin());
  }

 private:
  std::uint16_t keep(std::uint16_t code, DosHandle handle) {
    if (code == 0) open_.insert(handle);
    return code;
  }
  std::set<DosHandle> open_;
};

std::jmp_buf afterFatalReport;

struct Setup {
  std::string path;
  HandleTracker* tracker;
  Setup() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : dir ? dir : "/tmp") + "/quillet-fuzz-" +
           std::to_string(getpid()) + ".ksf";
    tracker = new HandleTracker(fileSystem());
    setFileSystem(tracker);
    setFatalErrorHook([](int, std::string_view) { std::longjmp(afterFatalReport, 1); });
    // Lasting allocations of the file layer (its handle table) happen now,
    // outside any input: an empty file opens and takes a record.
    std::ofstream(path, std::ios::trunc).close();
    (void)testing::openAndWalk(path, testing::kWalkReadWrite);
    tracker->closeAll();
  }
};

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  for (const std::uint16_t mode : {testing::kWalkReadOnly, testing::kWalkReadWrite}) {
    writeFile(setup.path, data, size);
    tracking = true;
    if (setjmp(afterFatalReport) == 0) {
      if (testing::openAndWalk(setup.path, mode) == testing::kWalkEndless) std::abort();
    }
    tracking = false;
    setup.tracker->closeAll();
    forgetAllOperationLocks();
    releaseInputAllocations();
  }
  return 0;
}

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
