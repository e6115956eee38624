/*
 * Opens, creates, truncates and removes storage files and draws identifiers from them, comparing
 * result codes, mode flags, header and file bytes. Most tests write a handmade header straight to
 * the scratch path, open it through openStorageFile and look at the state the open leaves. A
 * StorageFile goes through initStorageFile before its first open and can be opened again after a
 * close or a failed open. Changes made in memory reach the disk when closeStorageFile flushes
 * them. Conditions that end the program are checked in child processes by exit status and message.
 */
#include "storage/storage_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/commit/flush.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/tree/record_tree.h"
#include "storage/tree/tree_check.h"
#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using testing::readWholeFile;
using testing::ScratchDir;
using testing::writeWholeFile;

// Deny none counts as compatibility sharing, so a file opened this way works operation by
// operation. kAppMode is the 0x22 of the mode tables below: deny write in the high digit,
// read/write in the low one.
constexpr std::uint16_t kCreateMode = kModeCreate | open_mode::kReadWrite | open_mode::kDenyNone;
constexpr std::uint16_t kAppMode = open_mode::kReadWrite | open_mode::kDenyWrite;

std::string headerBytes(const FileHeader& h) { return std::string(h.bytes.begin(), h.bytes.end()); }

// A sound header for a file whose region 1 holds `pages` one-block pages.
FileHeader soundHeader(std::uint32_t pages, std::uint32_t changes) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setChangeCounter(changes);
  h.setRegionEnd(1, pages);
  // Regions must follow each other without overlap, so the empty ones all start and end where
  // region 1 ends: with three pages, region 2 and those above it are 3..3.
  for (int k = 2; k <= kMaxPageBlocks; ++k) {
    h.setRegionStart(k, pages);
    h.setRegionEnd(k, pages);
  }
  // Page 0 is the first block after the header; -1 says that there is no root page yet.
  h.setRootPage(pages > 0 ? 0 : -1);
  // The log is empty, starting and ending at the end of the data. That end follows from the
  // regions, so they have to be set first: three pages give 512 + 3 * 256 = 1280.
  h.setLogStart(dataEnd(h));
  h.setLogEnd(dataEnd(h));
  return h;
}

// The POSIX layer, answering that locking is unavailable and recording the
// modes of the opens asked for.
class NoLockingFileSystem : public DosFileSystem {
 public:
  // Filled by open() only; a create leaves no entry. Tests clear it before each open they want to
  // check.
  std::vector<std::uint8_t> modes;

  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    modes.push_back(mode);
    return posix_->open(path, mode, handle);
  }
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    return posix_->create(path, mode, handle);
  }
  std::uint16_t close(DosHandle handle) override { return posix_->close(handle); }
  std::uint16_t duplicate(DosHandle handle, DosHandle& copy) override {
    return posix_->duplicate(handle, copy);
  }
  std::uint16_t readAt(DosHandle handle, std::uint64_t position, void* buffer, std::size_t count,
                       std::size_t& done) override {
    return posix_->readAt(handle, position, buffer, count, done);
  }
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override {
    return posix_->writeAt(handle, position, buffer, count, done);
  }
  std::uint16_t fileLength(DosHandle handle, std::uint64_t& length) override {
    return posix_->fileLength(handle, length);
  }
  std::uint16_t setLength(DosHandle handle, std::uint64_t length) override {
    return posix_->setLength(handle, length);
  }
  std::uint16_t commit(DosHandle handle) override { return posix_->commit(handle); }
  // Locks fail rather than pretend to succeed, so an open that still tried to lock would not go
  // unnoticed.
  std::uint16_t lock(DosHandle, std::uint64_t, std::uint64_t) override {
    return dos::kInvalidFunction;
  }
  std::uint16_t unlock(DosHandle, std::uint64_t, std::uint64_t) override {
    return dos::kInvalidFunction;
  }
  bool lockingUnavailable() override { return true; }
  std::uint16_t remove(const std::string& path) override { return posix_->remove(path); }
  std::uint16_t rename(const std::string& from, const std::string& to) override {
    return posix_->rename(from, to);
  }

 private:
  std::unique_ptr<DosFileSystem> posix_ = newPosixFileSystem();
};

// SetUp only prepares the state and opens nothing. There is no TearDown, so a test that opens a
// file closes it itself.
class StorageFileTest : public ::testing::Test {
 protected:
  void SetUp() override { initStorageFile(file_); }

  int open(std::uint16_t mode, const char* password = nullptr) {
    return openStorageFile(file_, path_.c_str(), password, mode);
  }

  ScratchDir dir_;
  // Built from dir_, which therefore has to stay declared before it.
  std::string path_ = dir_.file("cards.qlt");
  StorageFile file_;
};

TEST_F(StorageFileTest, InitialStateIsANewFileWithoutHandle) {
  EXPECT_EQ(file_.disk->handle, kNoHandle);
  EXPECT_EQ(file_.header.size(), kHeaderSize);
  EXPECT_FALSE(file_.header.hasSignature());
  // The sentinel linked to itself with a count of 0 is the empty page ring or tree, so no page
  // exists before first use.
  EXPECT_EQ(file_.cache.sentinel->left, file_.cache.sentinel);
  EXPECT_EQ(file_.cache.sentinel->count, 0);
}

TEST_F(StorageFileTest, OpenResults) {
  struct Case {
    std::string what;
    std::string contents;  // "-" for a missing file
    std::uint16_t mode;
    int result;
  };
  std::string badSignature = headerBytes(soundHeader(0, 1));
  // One changed signature byte in an otherwise sound header is enough for kInvalidHeader.
  badSignature[kHdrSignature] = 'K';
  const std::vector<Case> cases = {
      {"missing", "-", kAppMode, dos::kFileNotFound},
      {"missing, created", "-", kCreateMode, 0},
      {"empty", "", kAppMode, 0},
      {"300 bytes", std::string(300, '\0'), kAppMode, kInvalidHeader},
      {"bad signature", badSignature, kAppMode, kInvalidHeader},
      {"sound header", headerBytes(soundHeader(0, 3)), kAppMode, 0},
      {"300 bytes, truncated on open", std::string(300, 'x'), 0x222, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a file, so that "-" really means missing and nothing carries over
    // from the case before.
    std::filesystem::remove(path_);
    if (c.contents != "-") writeWholeFile(path_, c.contents);
    StorageFile f;
    initStorageFile(f);
    ASSERT_EQ(openStorageFile(f, path_.c_str(), nullptr, c.mode), c.result);
    EXPECT_EQ(f.mode.opened, c.result == 0);
    // A refused open must give its handle back: the handle is set exactly when the result is 0.
    EXPECT_EQ(f.disk->handle != kNoHandle, c.result == 0);
    if (c.result == 0) {
      EXPECT_TRUE(f.header.hasSignature());
    }
    closeStorageFile(f);
  }
  // Looks at what the last case of the table left behind, so the truncating mode (0x200 added to
  // 0x22) has to stay last.
  EXPECT_EQ(std::filesystem::file_size(path_), 0u) << "the truncate bit cut the file";
}

// What a new file's first flush cut short can leave at offset 0: a start of
// its empty header (root page FFFFFFFF, or 0 as older versions wrote it),
// enciphered too. Such a file opens as a new one and a writer cuts it back
// to 0 bytes; a short file of other bytes, or one too short to show the
// signature, stays invalid and untouched.
TEST_F(StorageFileTest, AStartOfTheEmptyHeaderOpensAsANewFile) {
  FileHeader empty;
  empty.reset();
  empty.setSignature();
  empty.setRootPage(-1);
  FileHeader older = empty;
  older.setRootPage(0);
  const std::string password = "secret";
  FileHeader sealed = empty;
  const KeyBlock key = deriveKeyBlock(password);
  // Enciphers in place, block by block, as the stored header is; this needs kHeaderSize to be a
  // multiple of kCipherBlockSize.
  for (std::size_t at = 0; at < kHeaderSize; at += kCipherBlockSize) encipherBlock(sealed.data() + at, key);
  struct Case {
    std::string what;
    std::string contents;
    std::string password;
    int result;
  };
  // Having the signature is not enough: the start of a flushed header carries it too, but names a
  // change counter of 1 and a page in region 1. Taking that for a new file would let a writer cut
  // off real data.
  const std::vector<Case> cases = {
      {"256 bytes of the empty header", headerBytes(empty).substr(0, 256), "", 0},
      {"100 bytes of the older empty header", headerBytes(older).substr(0, 100), "", 0},
      {"256 enciphered bytes", headerBytes(sealed).substr(0, 256), password, 0},
      {"256 enciphered bytes, no password", headerBytes(sealed).substr(0, 256), "", kInvalidHeader},
      {"16 bytes: no signature yet", headerBytes(empty).substr(0, 16), "", kInvalidHeader},
      {"256 zero bytes", std::string(256, '\0'), "", kInvalidHeader},
      {"256 bytes of a flushed header", headerBytes(soundHeader(1, 1)).substr(0, 256), "", kInvalidHeader},
  };
  for (const Case& c : cases) {
    // The braced conversion gives both elements the same type, which the loop's list needs.
    for (const std::uint16_t mode : {kAppMode, std::uint16_t{open_mode::kReadOnly | open_mode::kDenyNone}}) {
      SCOPED_TRACE(c.what + (mode == kAppMode ? ", writer" : ", reader"));
      writeWholeFile(path_, c.contents);
      StorageFile f;
      initStorageFile(f);
      ASSERT_EQ(openStorageFile(f, path_.c_str(), c.password.c_str(), mode), c.result);
      if (c.result == 0) {
        EXPECT_EQ(f.header.changeCounter(), 0u);
      }
      closeStorageFile(f);
      // Only a writer may cut the file. A reader accepts the same start as a new file but leaves
      // its bytes alone, and a refused file is unchanged in either mode.
      const bool cut = c.result == 0 && mode == kAppMode;
      EXPECT_EQ(readWholeFile(path_), cut ? "" : c.contents);
    }
  }
}

TEST_F(StorageFileTest, OpenReadsTheStoredHeaderAndDerivesTheFlags) {
  FileHeader stored = soundHeader(2, 7);
  stored.setIdCounter({0, 0, 1, 2});
  // Two one-block pages of 256 bytes make up the 512 bytes after the header, so the file is as
  // long as its regions say.
  writeWholeFile(path_, headerBytes(stored) + std::string(512, '\0'));
  struct Case {
    std::uint16_t mode;
    bool readingOnly, compatibility, denyWrite;
  };
  // The high digit of a mode is the sharing and the low one the access: 0x40 is deny none with
  // read-only, 0x12 deny all with read/write. Only access 0 sets readingOnly, and sharing 0 and 4
  // both set compatibility.
  const std::vector<Case> cases = {
      {0x22, false, false, true},   // the program's own mode
      {0x40, true, true, false},    // deny none counts as compatibility sharing
      {0x02, false, true, false},   // compatibility
      {0x12, false, false, false},  // deny all
      {0x32, false, false, false},  // deny read
      {0x11, false, false, false},  // write-only: still reads its header
  };
  for (const Case& c : cases) {
    StorageFile f;
    initStorageFile(f);
    ASSERT_EQ(openStorageFile(f, path_.c_str(), "", c.mode), 0) << c.mode;
    EXPECT_EQ(f.header.bytes, stored.bytes);
    EXPECT_EQ(f.mode.readingOnly, c.readingOnly) << c.mode;
    EXPECT_EQ(f.mode.compatibilitySharing, c.compatibility) << c.mode;
    EXPECT_EQ(f.mode.denyWrite, c.denyWrite) << c.mode;
    EXPECT_EQ(f.disk->keyBlock, nullptr) << "an empty password enciphers nothing";
    closeStorageFile(f);
  }
}

TEST_F(StorageFileTest, WithoutLockingSharedModesBecomeExclusive) {
  writeWholeFile(path_, "");
  NoLockingFileSystem fs;
  // Replaces the layer for the whole process, so it has to be in place before the files below are
  // set up and opened.
  DosFileSystem* previous = setFileSystem(&fs);
  struct Case {
    std::uint16_t mode;
    std::uint8_t opened;  // the mode handed to the DOS open
    bool readingOnly, compatibility, denyWrite;
  };
  // Sharing that would need locks turns into deny all while the access is kept: 0x22 becomes 0x12
  // and 0x40 becomes 0x10. The compatibility and denyWrite flags must drop with it, or later
  // operations would ask for locks that cannot be had. Deny all and deny read pass through as they
  // are.
  const std::vector<Case> cases = {
      {0x22, 0x12, false, false, false},  // deny write: the engine would lock
      {0x42, 0x12, false, false, false},  // deny none counts as compatibility
      {0x40, 0x10, true, false, false},   // reading: read-only, deny all
      {0x01, 0x12, false, false, false},  // write-only: opened for reading too
      {0x12, 0x12, false, false, false},  // needs no locks: unchanged
      {0x32, 0x32, false, false, false},
  };
  for (const Case& c : cases) {
    StorageFile f;
    initStorageFile(f);
    fs.modes.clear();
    ASSERT_EQ(openStorageFile(f, path_.c_str(), nullptr, c.mode), 0) << c.mode;
    // Comparing the whole list also shows that the file was opened once, not tried first in the
    // mode asked for.
    EXPECT_EQ(fs.modes, std::vector<std::uint8_t>{c.opened}) << c.mode;
    EXPECT_EQ(f.mode.readingOnly, c.readingOnly) << c.mode;
    EXPECT_EQ(f.mode.compatibilitySharing, c.compatibility) << c.mode;
    EXPECT_EQ(f.mode.denyWrite, c.denyWrite) << c.mode;
    closeStorageFile(f);
  }
  // The replacement is a local object, so the earlier layer has to be back before this scope ends.
  setFileSystem(previous);
}

TEST_F(StorageFileTest, AnEmptyFileOpensAsAnEmptyStore) {
  writeWholeFile(path_, "");
  ASSERT_EQ(open(kAppMode), 0);
  EXPECT_EQ(file_.header.changeCounter(), 0u);
  PageBuffer& root = getRoot(file_);  // the tree is made on first use
  // -1 is a temporary number; the root gets a real page number, 0 in a new file, only when a flush
  // places it.
  EXPECT_EQ(file_.header.rootPage(), -1);
  EXPECT_EQ(root.tree->count, 1);
  EXPECT_EQ(root.tree->totalLength, 0) << "the empty-key record";
  EXPECT_EQ(root.sizeEstimate, 18);
  EXPECT_TRUE(root.modified);
  // Making the tree counts as a change, so the close has something to write.
  EXPECT_TRUE(file_.log.modified);
  closeStorageFile(file_);
}

// The second open uses the same StorageFile without another initStorageFile, so the failed one
// must leave neither a handle nor a key behind. A key block left over would encipher the new file.
TEST_F(StorageFileTest, AFailedOpenCanBeRepeated) {
  ASSERT_EQ(open(kAppMode, "secret"), dos::kFileNotFound);
  ASSERT_EQ(open(kCreateMode), 0);
  EXPECT_TRUE(file_.mode.opened);
  EXPECT_EQ(file_.disk->keyBlock, nullptr) << "the earlier password is forgotten";
  closeStorageFile(file_);
}

TEST_F(StorageFileTest, PasswordEnciphersTheHeader) {
  ASSERT_EQ(open(kCreateMode, "secret"), 0);
  FileHeader h = soundHeader(0, 1);
  // Goes through the disk layer, which enciphers the blocks, but past the header held in file_.
  // The close leaves these bytes as they are, as the comparison at the end shows.
  writeBlocks(*file_.disk, 0, kHeaderSize, h.data());
  closeStorageFile(file_);
  EXPECT_EQ(readWholeFile(path_).find("kEsT"), std::string::npos);

  // There is no result of its own for a wrong password: the header deciphers to other bytes, or
  // with the empty password stays enciphered, and fails as invalid. The handle and the key block
  // have to be released as well.
  for (const char* password : {"secreT", "", "secret2"}) {
    StorageFile f;
    initStorageFile(f);
    EXPECT_EQ(openStorageFile(f, path_.c_str(), password, kAppMode), kInvalidHeader) << password;
    EXPECT_EQ(f.disk->handle, kNoHandle);
    EXPECT_EQ(f.disk->keyBlock, nullptr);
    closeStorageFile(f);
  }
  StorageFile f;
  initStorageFile(f);
  ASSERT_EQ(openStorageFile(f, path_.c_str(), "secret", kAppMode), 0);
  EXPECT_EQ(f.header.bytes, h.bytes);
  closeStorageFile(f);
}

TEST_F(StorageFileTest, RemoveDeletesTheFileByItsName) {
  ASSERT_EQ(open(kCreateMode), 0);
  // Set by hand to stand for a pending change, which the removal has to drop: a later flush would
  // have no file to go to.
  file_.log.modified = true;
  EXPECT_EQ(removeStorageFile(file_), 0);
  EXPECT_FALSE(file_.log.modified);
  EXPECT_EQ(file_.disk->handle, kNoHandle);
  EXPECT_FALSE(std::filesystem::exists(path_));
  // The first removal has closed the handle but the path is still known, so the second reaches the
  // file system and reports the missing file.
  EXPECT_EQ(removeStorageFile(file_), dos::kFileNotFound);
}

TEST_F(StorageFileTest, TruncateCutsTheFileToItsData) {
  writeWholeFile(path_, headerBytes(soundHeader(3, 2)) + std::string(4096, '\0'));
  ASSERT_EQ(open(kAppMode), 0);
  truncateToData(file_);
  closeStorageFile(file_);
  // Of the 4096 bytes after the header only the 768 of the three pages stay; the end comes from
  // the regions, not from the file's length.
  EXPECT_EQ(std::filesystem::file_size(path_), 512u + 3 * 256);

  std::filesystem::remove(path_);
  ASSERT_EQ(open(kCreateMode), 0);
  // Nothing has been flushed, so the file is still 0 bytes long. Extending it to the end of its
  // data would leave a header without a signature, which the next open refuses.
  truncateToData(file_);
  closeStorageFile(file_);
  EXPECT_EQ(std::filesystem::file_size(path_), 0u) << "a new file is not grown to a blank header";
  EXPECT_EQ(open(kAppMode), 0);
}

TEST_F(StorageFileTest, NextIdCountsBigEndianWithCarries) {
  // A store in memory: its header reads as a new file's.
  EXPECT_EQ(nextId(file_), (IdBytes{0, 0, 0, 1}));
  EXPECT_TRUE(file_.log.modified);
  // Byte 0 is the most significant, so a full last byte carries to the left: 00 00 FF FF is
  // followed by 00 01 00 00. The last case draws the highest identifier there is; a draw after it
  // ends the program.
  const std::vector<std::pair<IdBytes, IdBytes>> cases = {
      {{0, 0, 0, 0xFF}, {0, 0, 1, 0}},
      {{0, 0, 0xFF, 0xFF}, {0, 1, 0, 0}},
      {{0, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0}},
      {{0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x79}},
      {{0xFD, 0xFF, 0xFF, 0xFE}, {0xFD, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [before, after] : cases) {
    // The counter holds the identifier drawn last: nextId adds one, stores the sum in the header
    // and returns the same value.
    file_.header.setIdCounter(before);
    EXPECT_EQ(nextId(file_), after);
    EXPECT_EQ(file_.header.idCounter(), after);
  }
}

TEST_F(StorageFileTest, AnIdentifierDrawnFirstInANewFileSurvivesTheFlush) {
  ASSERT_EQ(open(kCreateMode), 0);
  // Drawn before anything has touched the tree. The flush on close then has to make the tree
  // itself, since a header with a new counter but no root page could not be opened again.
  EXPECT_EQ(nextId(file_), (IdBytes{0, 0, 0, 1}));
  closeStorageFile(file_);
  ASSERT_EQ(open(kAppMode), 0) << "the flushed header names a root page";
  EXPECT_EQ(file_.header.idCounter(), (IdBytes{0, 0, 0, 1}));
  TreeStats stats;
  EXPECT_EQ(checkRecordTree(file_, &stats), "");
  EXPECT_EQ(stats.records, 1u) << "only the empty-key record";
  closeStorageFile(file_);
}

using StorageFileDeathTest = StorageFileTest;

TEST_F(StorageFileDeathTest, NextIdChecks) {
  // Nothing is left to draw at this value. EXPECT_EXIT runs its statement in a child process, so
  // file_ keeps the counter for the next check.
  file_.header.setIdCounter({0xFD, 0xFF, 0xFF, 0xFF});
  EXPECT_EXIT(nextId(file_), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 1183");
  // The counter is still at its limit here, yet the other message is expected: the read-only check
  // comes before the limit check.
  file_.mode.readingOnly = true;
  EXPECT_EXIT(nextId(file_), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 1173");
}

TEST_F(StorageFileDeathTest, AHeaderDamagedWhileOpenEndsTheProgram) {
  writeWholeFile(path_, headerBytes(soundHeader(0, 1)));
  ASSERT_EQ(open(0x42), 0);  // compatibility sharing: every operation rereads the header
  // Without this the next call would still belong to the open's operation and use the header
  // already read, never seeing the damage.
  ASSERT_EQ(release(file_), 0);  // the open's operation ends
  writeWholeFile(path_, std::string(300, 'x'));
  EXPECT_EXIT(nextId(file_), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 1174");
  // The child that ended above took its changes with it, so truncateToData starts from the same
  // released state and meets the damaged header on its own reread.
  EXPECT_EXIT(truncateToData(file_), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 1152");
  closeStorageFile(file_);
}

}  // namespace
}  // namespace quillet::storage
