/*
 * Checks that the file layer behaves like DOS on top of a POSIX system: error codes, access and
 * sharing modes, byte-range locks, rename and remove rules, and the clocks. Calls return a DOS
 * code, 0 for success, and hand back handles and byte counts through reference parameters. Sharing
 * is tested by holding one open while trying a second, first within one process and then against a
 * ChildProcess that keeps its handle until it ends. Held handles are closed explicitly, since a
 * forgotten one would go on refusing later opens, removes and renames of the same file.
 */
#include "storage/os/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "storage/os/replacement_file.h"
#include "tests/storage/support/child_process.h"
#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using namespace open_mode;
using testing::ChildProcess;
using testing::readWholeFile;
using testing::ScratchDir;
using testing::writeWholeFile;

class DosFileTest : public ::testing::Test {
 protected:
  DosFileSystem& fs = fileSystem();
  ScratchDir dir;
  std::string path = dir.file("card.qlt");

  // A failed open is recorded but does not stop the test; the caller then carries on with whatever
  // the failed open left in h, which starts as kNoHandle.
  DosHandle openOrFail(std::uint8_t mode) {
    DosHandle h = kNoHandle;
    EXPECT_EQ(fs.open(path, mode, h), 0) << "mode " << int(mode);
    return h;
  }
  // Closes a successful open at once, so that a probe leaves no sharing state behind to disturb
  // the next one.
  std::uint16_t tryOpen(std::uint8_t mode) {
    DosHandle h = kNoHandle;
    const std::uint16_t r = fs.open(path, mode, h);
    if (r == 0) {
      EXPECT_EQ(fs.close(h), 0);
    }
    return r;
  }
};

TEST(DosErrorTest, ErrnoValuesMapToDosCodes) {
  const std::pair<int, std::uint16_t> cases[] = {
      {0, 0},       {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},  {EACCES, 5},
      {EPERM, 5},   {EROFS, 5},   {EBADF, 6},   {EAGAIN, 33}, {ENOLCK, 1},  {EINVAL, 1},
      {ENOSPC, 39}, {EEXIST, 80}, {EXDEV, 17},  {EIO, 31}};
  for (auto [err, code] : cases) EXPECT_EQ(dosErrorFromErrno(err), code) << "errno " << err;
}

TEST_F(DosFileTest, OpenAndCreateAnswerDosCodes) {
  DosHandle h = kNoHandle;
  EXPECT_EQ(fs.open(path, kReadWrite, h), dos::kFileNotFound);
  EXPECT_EQ(h, kNoHandle);
  // A missing directory answers "file not found" because POSIX reports ENOENT for it as well;
  // "path not found" needs ENOTDIR, as when the plain file below is used as a directory.
  EXPECT_EQ(fs.open(dir.file("none/x.ksf"), kReadWrite, h), dos::kFileNotFound);
  EXPECT_EQ(fs.create(dir.file("none/x.ksf"), kReadWrite, h), dos::kFileNotFound);
  writeWholeFile(dir.file("plain"), "x");
  EXPECT_EQ(fs.open(dir.file("plain/x.ksf"), kReadWrite, h), dos::kPathNotFound);
  EXPECT_EQ(fs.open(dir.path(), kReadOnly, h), dos::kAccessDenied) << "a directory is no file";
  // A FIFO without writers must not block the open (read-only: no O_RDWR).
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0444), 0);
  EXPECT_EQ(fs.open(dir.file("fifo"), kReadOnly | kDenyNone, h), dos::kAccessDenied) << "a FIFO is no file";
  EXPECT_EQ(fs.open(path, 0x03, h), dos::kInvalidAccess);
  EXPECT_EQ(fs.open(path, 0x52, h), dos::kInvalidAccess);

  ASSERT_EQ(fs.create(path, kReadWrite | kDenyNone, h), 0);
  std::size_t done = 0;
  // Writing at 5 in an empty file leaves a gap that reads as zeros, so the file ends up 5 + 3 = 8
  // bytes long.
  ASSERT_EQ(fs.writeAt(h, 5, "abc", 3, done), 0);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(fs.close(h), 0);
  EXPECT_EQ(fs.close(h), dos::kInvalidHandle);
  EXPECT_EQ(readWholeFile(path), std::string("\0\0\0\0\0abc", 8));

  ASSERT_EQ(fs.create(path, kReadWrite | kDenyNone, h), 0);
  EXPECT_EQ(readWholeFile(path).size(), 8u) << "create keeps an existing file";
  EXPECT_EQ(fs.close(h), 0);
}

TEST_F(DosFileTest, AccessModesAreEnforced) {
  writeWholeFile(path, "0123456789");
  const DosHandle ro = openOrFail(kReadOnly | kDenyNone);
  const DosHandle wo = openOrFail(kWriteOnly | kDenyNone);
  char buffer[16];
  std::size_t done = 0;
  EXPECT_EQ(fs.writeAt(ro, 0, "x", 1, done), dos::kAccessDenied);
  EXPECT_EQ(fs.setLength(ro, 0), dos::kAccessDenied);
  EXPECT_EQ(fs.readAt(wo, 0, buffer, 4, done), dos::kAccessDenied);
  // Reaching the end of the file is no error: 16 bytes asked at 6 of 10 give code 0 and done = 4,
  // and a read at 100 gives code 0 and done = 0. Callers have to look at done.
  EXPECT_EQ(fs.readAt(ro, 6, buffer, 16, done), 0);
  EXPECT_EQ(std::string(buffer, done), "6789") << "a read stops at end of file";
  EXPECT_EQ(fs.readAt(ro, 100, buffer, 4, done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(fs.close(ro), 0);
  EXPECT_EQ(fs.close(wo), 0);
}

// Without write permission a reading open still takes part in sharing.
// Root ignores permissions, so then the opens run as an unprivileged user.
TEST_F(DosFileTest, ReadOnlyFileOpensForReadingOnly) {
  writeWholeFile(path, "data");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The unprivileged user needs search permission on the directory to reach the file at all.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ChildProcess child([&] {
    // The group goes first, because a process that has given up root may no longer change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return -1;
    const std::uint16_t readWrite = tryOpen(kReadWrite | kDenyNone);
    // Stays open while the next two opens are tried, since they are judged against it.
    DosHandle a = kNoHandle;
    const std::uint16_t first = fs.open(path, kReadOnly | kDenyWrite, a);
    const std::uint16_t second = tryOpen(kReadOnly | kDenyWrite);
    const std::uint16_t denyAll = tryOpen(kReadOnly | kDenyAll);
    // Packs four codes into one int, eight bits apiece: 5, 0, 0 and 32 become 0x20000005. The
    // value -1 would read as 0xFF in each field, so it is ruled out before unpacking.
    return readWrite | first << 8 | second << 16 | denyAll << 24;
  });
  const int r = child.result();
  ASSERT_NE(r, -1);
  EXPECT_EQ(r & 0xFF, dos::kAccessDenied);
  EXPECT_EQ(r >> 8 & 0xFF, 0);
  EXPECT_EQ(r >> 16 & 0xFF, 0) << "two readers denying writes coexist";
  EXPECT_EQ(r >> 24 & 0xFF, dos::kSharingViolation);
}

// Each case: a first open is held, a second is tried.
struct SharingCase {
  // The modes combine an access and a sharing constant; expected is the code the second open must
  // return.
  std::uint8_t first, second;
  std::uint16_t expected;
};

// The check works both ways: neither open may use an access the other denies. A reader that denies
// reading admits a pure writer, but a reader already present defeats a later open that denies
// reading. In the compatibility rows, such an open coexists with another compatibility open and
// conflicts with a deny-none one, whichever comes first.
const SharingCase kSharingCases[] = {
    {kReadWrite | kDenyWrite, kReadWrite | kDenyNone, 32},  // a second writer is refused
    {kReadWrite | kDenyWrite, kReadOnly | kDenyNone, 0},    // a reader may join
    {kReadWrite | kDenyWrite, kReadOnly | kDenyWrite, 32},  // it cannot deny the writer
    {kReadWrite | kDenyWrite, kReadWrite | kDenyWrite, 32},
    {kReadOnly | kDenyNone, kReadOnly | kDenyNone, 0},
    {kReadWrite | kDenyNone, kReadWrite | kDenyNone, 0},
    {kReadOnly | kDenyNone, kReadOnly | kDenyWrite, 0},     // nobody writes yet
    {kReadWrite | kDenyNone, kReadOnly | kDenyWrite, 32},
    {kReadWrite | kDenyAll, kReadOnly | kDenyNone, 32},
    {kReadOnly | kDenyRead, kReadOnly | kDenyNone, 32},
    {kReadOnly | kDenyRead, kWriteOnly | kDenyNone, 0},
    {kWriteOnly | kDenyNone, kReadOnly | kDenyRead, 0},
    {kReadOnly | kDenyNone, kReadWrite | kDenyRead, 32},
    {kReadWrite | kCompatibility, kReadOnly | kCompatibility, 0},
    {kReadWrite | kCompatibility, kReadOnly | kDenyNone, 32},
    {kReadOnly | kDenyNone, kReadOnly | kCompatibility, 32},
};

TEST_F(DosFileTest, SharingModesBetweenOpensOfOneProcess) {
  writeWholeFile(path, "");
  for (const SharingCase& c : kSharingCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "first 0x" << int(c.first) << " second 0x"
                                      << int(c.second));
    const DosHandle held = openOrFail(c.first);
    EXPECT_EQ(tryOpen(c.second), c.expected);
    EXPECT_EQ(fs.close(held), 0);
    EXPECT_EQ(tryOpen(c.second), 0) << "closing the first open lifts the conflict";
  }
}

TEST_F(DosFileTest, SharingModesBetweenProcesses) {
  writeWholeFile(path, "");
  // The handle is left open on purpose: result() delivers the code while the child still holds the
  // file, and finish() ends the child and with it the open.
  ChildProcess child([&] {
    DosHandle h = kNoHandle;
    return fs.open(path, kReadWrite | kDenyWrite, h);
  });
  ASSERT_EQ(child.result(), 0);
  EXPECT_EQ(tryOpen(kReadWrite | kDenyWrite), dos::kSharingViolation);
  EXPECT_EQ(tryOpen(kWriteOnly | kDenyNone), dos::kSharingViolation);
  EXPECT_EQ(tryOpen(kReadOnly | kDenyNone), 0);
  {
    ChildProcess reader([&] {
      DosHandle h = kNoHandle;
      return fs.open(path, kReadOnly | kDenyNone, h);
    });
    EXPECT_EQ(reader.result(), 0);
    EXPECT_EQ(tryOpen(kReadOnly | kDenyNone), 0) << "deny-none readers coexist";
  }
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(tryOpen(kReadWrite | kDenyWrite), 0) << "the child's end releases its open";
}

TEST_F(DosFileTest, DuplicateSharesSharingAndLocks) {
  writeWholeFile(path, "");
  const DosHandle h = openOrFail(kReadWrite | kDenyWrite);
  DosHandle copy = kNoHandle;
  // Both handles stand for one open, so its sharing mode and locks must last until the second of
  // them is closed. Classic POSIX record locks would not do that by themselves, as closing any
  // descriptor of a file drops the locks the process has on it.
  ASSERT_EQ(fs.duplicate(h, copy), 0);
  ASSERT_EQ(fs.lock(h, 100, 10), 0);
  EXPECT_EQ(fs.close(copy), 0);
  const DosHandle other = openOrFail(kReadOnly | kDenyNone);
  EXPECT_EQ(fs.lock(other, 105, 1), dos::kLockViolation) << "closing a duplicate keeps the lock";
  EXPECT_EQ(tryOpen(kReadWrite | kDenyNone), dos::kSharingViolation);
  EXPECT_EQ(fs.close(h), 0);
  EXPECT_EQ(fs.lock(other, 105, 1), 0);
  EXPECT_EQ(fs.close(other), 0);
}

TEST_F(DosFileTest, ByteRangeLocks) {
  writeWholeFile(path, "");
  const DosHandle a = openOrFail(kReadWrite | kDenyNone);
  const DosHandle b = openOrFail(kReadWrite | kDenyNone);
  const std::uint64_t far = std::uint64_t{1} << 31;
  EXPECT_EQ(fs.lock(a, far, 1024), 0);
  EXPECT_EQ(fs.lock(b, far + 1023, 1), dos::kLockViolation);
  EXPECT_EQ(fs.lock(b, far + 1024, 1), 0) << "the byte after the range is free";
  // Succeeds although a holds this very position. POSIX fcntl takes a length of 0 as "to the end
  // of the file", so passing it straight on would lock far too much; the two lines below check
  // this from the other side.
  EXPECT_EQ(fs.lock(b, far, 0), 0) << "an empty range locks nothing";
  EXPECT_EQ(fs.lock(a, far + 2048, 0), 0);
  EXPECT_EQ(fs.lock(b, far + 2048, 1), 0);
  EXPECT_EQ(fs.unlock(a, far, 1024), 0);
  EXPECT_EQ(fs.lock(b, far + 10, 1), 0);
  EXPECT_EQ(fs.lock(kNoHandle, far, 1), dos::kInvalidHandle);
  EXPECT_FALSE(fs.lockingUnavailable());
  EXPECT_EQ(fs.close(a), 0);
  EXPECT_EQ(fs.close(b), 0);
}

TEST_F(DosFileTest, RemoveRenameAndCopy) {
  std::string big(40000, '\0');
  // The period of 251 shares no factor with power-of-two buffer sizes, so a chunk copied to the
  // wrong offset shows up in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  writeWholeFile(path, big);
  const std::string copy = dir.file("copy.qlt");
  const std::string moved = dir.file("moved.qlt");
  EXPECT_EQ(copyFile(fs, path, copy), 0);
  EXPECT_EQ(readWholeFile(copy), big);
  // The old target is longer than the source, so 10000 stale bytes would remain if the copy merely
  // overwrote it.
  writeWholeFile(copy, std::string(50000, 'z'));
  EXPECT_EQ(copyFile(fs, path, copy), 0);
  EXPECT_EQ(readWholeFile(copy), big) << "an existing target is replaced";
  EXPECT_EQ(copyFile(fs, dir.file("missing"), dir.file("target")), dos::kFileNotFound);
  EXPECT_EQ(readWholeFile(dir.file("target")), "");

  // POSIX rename would silently replace the target; the DOS rule is to refuse.
  EXPECT_EQ(fs.rename(copy, path), dos::kFileExists);
  {
    // Even a deny-none reader blocks both calls, whereas POSIX lets an open file be unlinked or
    // renamed.
    const DosHandle open = openOrFail(kReadOnly | kDenyNone);
    EXPECT_EQ(fs.remove(path), dos::kSharingViolation) << "an open file is not deleted";
    EXPECT_EQ(fs.rename(path, moved), dos::kSharingViolation);
    EXPECT_EQ(readWholeFile(path), big);
    EXPECT_EQ(fs.close(open), 0);
  }
  EXPECT_EQ(fs.rename(copy, moved), 0);
  EXPECT_EQ(readWholeFile(moved), big);
  // The target exists too, so this also fixes which error wins: the missing source.
  EXPECT_EQ(fs.rename(copy, moved), dos::kFileNotFound);
  EXPECT_EQ(fs.remove(moved), 0);
  EXPECT_EQ(fs.remove(moved), dos::kFileNotFound);
}

TEST(DosClockTest, ClockAndCalendar) {
  const std::uint32_t seconds = localCalendarSeconds();
  EXPECT_GT(seconds, 1700000000u);  // after November 2023
  const std::uint32_t t0 = clockHundredths();
  usleep(30000);
  // The sleep lasts at least three hundredths; asking for two leaves room for rounding at the
  // ticks.
  EXPECT_GE(clockHundredths() - t0, 2u);
}

}  // namespace
}  // namespace quillet::storage
