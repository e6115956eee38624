#include "storage/commit/control_file.h"

#include <sys/stat.h>

#include "storage/format.h"
#include "storage/os/dos_codes.h"
#include "storage/os/dos_file.h"
#include "storage/os/tcf_path.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

constexpr std::uint16_t kControlFileCommitMode = 0x142;  // read/write, deny none, create

std::string named(const std::string& path, const char* what) { return "the control file " + path + " " + what; }

// Cuts a control file of 1 to 511 bytes (a first flush cut short, or
// damage) back to none. It is held denying all access meanwhile, so no
// other process is reading or committing through it; one that is answers
// false, as does a file that is longer by now.
bool rebuildShortControlFile(const std::string& path) {
  DosFileSystem& fs = fileSystem();
  DosHandle handle = kNoHandle;
  if (fs.open(path, open_mode::kReadWrite | open_mode::kDenyAll, handle) != dos::kOk) return false;
  std::uint64_t length = 0;
  bool rebuilt = fs.fileLength(handle, length) == dos::kOk && length > 0 && length < kHeaderSize &&
                 fs.setLength(handle, 0) == dos::kOk && fs.commit(handle) == dos::kOk;
  rebuilt = fs.close(handle) == dos::kOk && rebuilt;
  return rebuilt;
}

std::string openProblem(const std::string& path, int code) {
  switch (code) {
    case kInvalidHeader: return named(path, "is damaged");
    case dos::kSharingViolation: return named(path, "is held by another process");
    default: return named(path, "cannot be opened");
  }
}

}  // namespace

int openControlFile(StorageFile& control, const std::string& path, std::string& problem) {
  problem.clear();
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    problem = named(path, "is not a regular file");
    return dos::kAccessDenied;
  }
  keepControlFilePrivate(path);
  int result = openStorageFile(control, path.c_str(), nullptr, kControlFileCommitMode);
  if (result == kInvalidHeader && rebuildShortControlFile(path))
    result = openStorageFile(control, path.c_str(), nullptr, kControlFileCommitMode);
  if (result != 0) problem = openProblem(path, result);
  return result;
}

std::string controlFileWriteProblem(const std::string& path) { return named(path, "cannot be written"); }

}  // namespace quillet::storage
