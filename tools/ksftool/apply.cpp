// ksftool apply: runs put/del/file/flush lines against open files, every
// change through the engine's record operations and flush or commit.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/standard_options.h"
#include "storage/commit/flush.h"
#include "storage/commit/sync_header.h"
#include "storage/commit/transaction.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/os/disk_full.h"
#include "storage/os/dos_file.h"
#include "storage/os/fault_file_system.h"
#include "storage/os/lock_area.h"
#include "storage/page/page_format.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"

namespace quillet::ksftool {

namespace {

using storage::StorageFile;

using storage::page_format::kMaxKeyLength;
using storage::page_format::kMaxRecordLength;

// Used both when the key word is missing and when the decoded key is empty or starts with FF.
constexpr const char* kReservedKey = "keys must not be empty or begin with ff (reserved by the engine)";

// One run of the command over its open files, which share a transaction list. The order is open,
// run, holdOpen, then the destructor. A failing step sets failed_ and returns false, and the
// destructor then drops the pending changes before it closes the files.
class Session {
 public:
  // The options are kept by reference and must outlive the session. The control file name is set
  // before any file joins the list.
  explicit Session(const Options& options) : options_(options) {
    storage::transactionInit(list_);
    if (!options.tcf.empty()) storage::transactionSetControlFile(list_, absolutePath(options.tcf));
  }
  ~Session() {
    for (auto& file : files_) {
      // After a refused line or a failed flush nothing more reaches the disk.
      if (failed_) storage::discardChanges(*file);
      storage::closeStorageFile(*file);
    }
    storage::transactionFreeName(list_);
  }

  bool open() {
    const std::vector<std::string>& names = options_.files;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Each name is compared with those before it, and all of this comes before the first open,
      // so a refused set of names leaves every file untouched.
      for (std::size_t j = 0; j < i; ++j)
        if (sameFile(names[i], names[j])) return fail(names[i] + " is named twice: one commit writes a file once");
      // Matters only with several files: a single file is flushed by release and never goes
      // through the commit.
      if (names.size() > 1 && !options_.tcf.empty() && sameFile(names[i], options_.tcf))
        return fail("the control file " + options_.tcf + " cannot be one of the files it commits");
    }
    for (const std::string& name : names) {
      auto file = std::make_unique<StorageFile>();
      storage::initStorageFile(*file);
      const int code = storage::openStorageFile(*file, name.c_str(), options_.password.c_str(),
                                                options_.mode);
      // Stored before the code is looked at, so that the destructor also closes a file whose open
      // failed.
      files_.push_back(std::move(file));
      if (code != 0) return fail("cannot open " + name + ": " + describeError(code));
    }
    return lockAll();
  }

  // The end of input counts as a last flush. A refused line returns before it, so changes since
  // the previous flush are lost while those already flushed stay.
  bool run(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (!runLine(line, number)) return false;
    }
    return flushAll();
  }

  // Called after the final flush, which ends in lockAll, so the files are held locked as well as
  // open during the sleep.
  void holdOpen() const {
    if (options_.holdOpenSeconds > 0) ::sleep(options_.holdOpenSeconds);
  }

 private:
  // Two names of one file: the same device and inode, or for files not
  // made yet the same absolute path.
  static bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // stat follows links, so a symbolic or hard link to a file counts as that file.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
      return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    // The error codes are read after both calls have set them; a path that cannot be resolved
    // counts as different.
    return std::filesystem::weakly_canonical(a, ea) == std::filesystem::weakly_canonical(b, eb) && !ea && !eb;
  }

  // What the code alone does not say: a full disk, a refused control folder,
  // what was wrong with the control file.
  std::string failureCause(int code) const {
    // The full disk may have been met by the list or by any one of the files, so all are asked
    // first. After that the first cause that applies is the one reported.
    bool full = storage::stoppedAtFullDisk(list_);
    for (const auto& file : files_) full = full || storage::stoppedAtFullDisk(*file->disk);
    if (std::string_view note = storage::diskFullNote(code, full); !note.empty()) return std::string(note);
    if (code == list_.controlFileError && !list_.controlFileRefusal.empty()) return ": " + list_.controlFileRefusal;
    if (!list_.controlFileProblem.empty()) return ": " + list_.controlFileProblem;
    return "";
  }

  // Every file current and locked before its changes begin, so that no
  // line waits for a lock while another file already has changes.
  bool lockAll() {
    // files_ and options_.files run in step, since open adds one entry per name in the same order;
    // the message relies on it.
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const int code = storage::syncHeader(*files_[i]);
      if (code != 0) return fail("cannot use " + options_.files[i] + ": " + describeError(code));
    }
    return true;
  }

  // Only puts the current directory in front: "x.tcf" in /tmp becomes "/tmp/x.tcf". Links and ".."
  // stay as they are, and if the directory cannot be read the path is returned unchanged.
  static std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
  }

  // Returns false so that callers can leave with "return fail(...)". Nothing sets failed_ back, so
  // one failure decides what the destructor does.
  bool fail(const std::string& message) {
    failed_ = true;
    std::fprintf(stderr, "ksftool: %s\n", message.c_str());
    return false;
  }

  bool runLine(const std::string& line, int number) {
    std::istringstream words(line);
    // The fourth word is read only to notice a line with too many words. A blank line is accepted
    // and does nothing.
    std::string op, first, second, extra;
    words >> op >> first >> second >> extra;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (op.empty()) return true;
    if (op == "flush" && first.empty()) return flushAll();
    if (op == "file" && !first.empty() && second.empty()) {
      char* end = nullptr;
      const unsigned long i = std::strtoul(first.c_str(), &end, 10);
      // Refuses "x" and "1x" by what is left after the number, and "-1" by the range, since
      // strtoul wraps it to a huge value. Files count from 0.
      if (*end != '\0' || i >= files_.size()) return fail(where + "no file " + first);
      current_ = i;
      return true;
    }
    // Tested ahead of the general form, so a bare "put" or "del" gets the message about keys and
    // not the one about syntax.
    if ((op == "put" || op == "del") && first.empty()) return fail(where + kReservedKey);
    // An empty data part may be left out: "put KEYHEX".
    if ((op == "put" && !first.empty() && extra.empty()) ||
        (op == "del" && !first.empty() && second.empty())) {
      std::vector<std::uint8_t> key, data;
      if (!fromHex(first, key) || !fromHex(second, data)) return fail(where + "bad hex");
      if (key.empty() || key[0] == 0xFF) return fail(where + kReservedKey);
      if (key.size() > kMaxKeyLength)
        return fail(where + "key too long: at most " + std::to_string(kMaxKeyLength) + " bytes");
      if (key.size() + data.size() > kMaxRecordLength)
        return fail(where + "record too long: key and data at most " + std::to_string(kMaxRecordLength) + " bytes");
      StorageFile& file = *files_[current_];
      // Checked at each change only, so "file" and "flush" lines still run on files opened for
      // reading.
      if (file.mode.readingOnly) return fail(where + "file opened for reading only");
      put(file, key, data, op == "put");
      return true;
    }
    return fail(where + "expected put KEYHEX DATAHEX, del KEYHEX, file I or flush");
  }

  // A put replaces: the record with this key goes first, then the new one is inserted. A del is
  // the first half alone, and a key that has no record is not reported. The probe is freed on
  // return, while the inserted record is handed over and not freed here.
  static void put(StorageFile& file, const std::vector<std::uint8_t>& key,
                  const std::vector<std::uint8_t>& data, bool insert) {
    storage::RecordPtr probe(storage::makeRecord(key));
    storage::deleteRecord(file, storage::findExact(file, *probe));
    if (insert) storage::insertRecord(file, storage::makeRecord(key, data));
  }

  // One flush with one file, one commit across all files with several.
  bool flushAll() {
    int code = 0;
    if (files_.size() == 1) {
      code = storage::release(*files_[0]);
    } else {
      for (auto& file : files_) storage::transactionJoin(list_, *file);
      code = storage::transactionCommit(list_);
      // Each file is released whether or not the commit worked. The commit's code alone decides
      // the outcome, so these results are dropped on purpose.
      for (auto& file : files_) (void)storage::release(*file);
    }
    if (code != 0) return fail("flush failed: " + describeError(code) + failureCause(code));
    // The release gave the files up, so they are synced and locked again before the next line can
    // change them.
    return lockAll();
  }

  const Options& options_;
  storage::TransactionList list_;
  std::vector<std::unique_ptr<StorageFile>> files_;
  std::size_t current_ = 0;
  bool failed_ = false;
};

// Installs the fault layer the options ask for; null when none.
std::unique_ptr<storage::DosFileSystem> faultLayer(const Options& options) {
  storage::DosFileSystem& base = storage::fileSystem();
  // The pair of options is tested first, because the plain power cut below would match it too. At
  // most one layer is installed, and a crash option wins over failWrite.
  if (options.crashAfterWrites != 0 && options.dropUnsyncedSeed)
    return std::make_unique<storage::WriteCacheFileSystem>(base, options.crashAfterWrites,
                                                           *options.dropUnsyncedSeed);
  if (options.crashAfterWrites != 0)
    return std::make_unique<storage::PowerCutFileSystem>(base, options.crashAfterWrites);
  if (options.failWrite != 0)
    return std::make_unique<storage::FullDiskFileSystem>(base, options.failWrite, false);
  return nullptr;
}

}  // namespace

int runApply(std::span<char* const> args) {
  Options options;
  if (!parseOptions(args, true, options)) return cli::kUsageStatus;
  std::unique_ptr<storage::DosFileSystem> layer = faultLayer(options);
  // Has to be in place before the session opens its files. The layer works on top of the file
  // system that was current until now.
  if (layer) storage::setFileSystem(layer.get());
  if (options.lockWaitSeconds) storage::setLockWaitLimit(std::chrono::seconds(*options.lockWaitSeconds));
  bool ok = false;
  {
    // The inner block ends the session, and so closes its files, while the layer is still
    // installed.
    Session session(options);
    ok = session.open() && session.run(std::cin);
    if (ok) session.holdOpen();
  }
  // The layer is destroyed on return, so the engine must not keep pointing at it.
  storage::setFileSystem(nullptr);
  return ok ? 0 : 1;
}

}  // namespace quillet::ksftool
