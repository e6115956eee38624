/*
 * Sends an export's text either straight into a stream or into a replacement file that takes the
 * target's place at the end. The producer is handed a sink and calls it for each piece; a false
 * answer from the sink means the piece was not written. Stream targets are sorted out first, then
 * a new file is checked against the kernel's file systems, and only then is a replacement begun.
 * That check finds the folder's mount in /proc/self/mountinfo.
 */
#include "interchange/export_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interchange/exchange_files.h"
#include "storage/os/replace_target.h"
#include "storage/os/replacement_file.h"

namespace quillet::interchange {

namespace {

namespace fs = std::filesystem;

// File systems of devices and of the kernel's own state: no file is made there.
constexpr std::string_view kKernelFileSystems[] = {"devtmpfs", "proc",     "sysfs",      "devpts",  "cgroup",
                                                   "cgroup2",  "debugfs",  "tracefs",    "configfs", "securityfs",
                                                   "bpf",      "pstore",   "efivarfs"};

// mountinfo writes a blank, tab, newline and backslash of a mount point as \ooo.
std::string unescapeMountPoint(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure three characters follow the backslash. "\040" gives 0*64 + 4*8 + 0 =
    // 32, a blank.
    const bool octal = text[i] == '\\' && i + 3 < text.size() &&
                       std::all_of(&text[i + 1], &text[i + 4], [](char c) { return c >= '0' && c <= '7'; });
    if (octal) {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool within(const std::string& path, const std::string& mountPoint) {
  if (mountPoint == "/") return true;
  // The next character must be a slash, or /mnt/ab would count as inside /mnt/a. The root is
  // handled above because its own slash is already the last character.
  return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool streamTo(const std::string& path, const std::function<bool(const ExportSink&)>& produce, std::string& error) {
  const bool standard = isStandardOutput(path);
  // Opened without O_CREAT, so a target that has vanished since it was examined is an error, not a
  // new file. O_NOCTTY keeps a terminal from becoming the program's controlling one.
  const int fd = standard ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  bool refused = fd < 0;
  // `refused` tells a failed write from a producer that gave up by itself; only the first sets
  // `error` here.
  const bool written = !refused && produce([&](std::string_view piece) { return !(refused = !writeAll(fd, piece)); });
  if (refused) error = "Can't write " + std::string(standard ? "standard output" : path) + ": " + std::strerror(errno);
  // Standard output belongs to the whole program and stays open.
  if (fd >= 0 && !standard) ::close(fd);
  return written && !refused;
}

// The new file replaces `path` only once the whole text is in it.
bool replaceBy(const std::string& path, const std::string& protectedFile,
               const std::function<bool(const ExportSink&)>& produce, std::string& error) {
  // Checked before the replacement is begun, so a refused target has nothing made beside it.
  if (sameFile(path, protectedFile)) {
    error = refusedTarget(path);
    return false;
  }
  storage::ReplacementFile file;
  std::uint16_t r = file.begin(path);
  if (r != storage::dos::kOk) {
    error = (file.refusal().empty() ? "Can't create " : "Can't write ") + file.failureText(r);
    return false;
  }
  const bool produced = produce([&](std::string_view piece) { return (r = file.write(piece)) == storage::dos::kOk; });
  // Committing only after the producer succeeds keeps a half-made export from replacing the
  // earlier file. If the producer gave up while all writes went well, r is still kOk and `error`
  // is left alone.
  if (produced) r = file.commit();
  if (r != storage::dos::kOk) error = "Can't write " + file.failureText(r);
  return produced && r == storage::dos::kOk;  // else the new file goes with `file`
}

bool isKernelFileSystem(std::string_view type) {
  return std::find(std::begin(kKernelFileSystems), std::end(kKernelFileSystems), type) != std::end(kKernelFileSystems);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After a short write, say 4 of 10 bytes, the next round offers the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool isStreamTarget(const std::string& path) {
  if (isStandardOutput(path)) return true;
  struct stat st {};
  // A missing target fails the stat and so is no stream; it goes on to be made as a file.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool isStandardOutput(const std::string& path) {
  if (path == kStandardStream) return true;
  struct stat named {}, out {};
  // Inode numbers are unique only within one device, so both must agree.
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev &&
         named.st_ino == out.st_ino;
}

std::string fileSystemTypeOf(const std::string& folder) {
  std::error_code ec;
  // The mount table lists resolved paths, so links are followed first; the weak form also accepts
  // a folder that does not exist yet.
  const std::string path = fs::weakly_canonical(fs::absolute(folder, ec), ec).string();
  std::ifstream mounts("/proc/self/mountinfo");
  std::string best, type;
  // "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE SOURCE ...":
  // the longest mount point holding the folder; a later mount over the same
  // point hides the earlier one.
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    // The number of tags varies, so the type is found by the separator, not by counting fields.
    // Blanks in mount points are escaped and cannot imitate it.
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    point = unescapeMountPoint(point);
    // For /dev/shm/x the matches "/", "/dev" and "/dev/shm" win in turn, so the type is that of
    // /dev/shm, not of /dev.
    if (!within(path, point) || point.size() < best.size()) continue;
    best = point;
    std::istringstream rest(line.substr(dash + 3));
    rest >> type;
  }
  return type;
}

std::string newFileRefusal(const std::string& path) {
  const std::string folder = storage::folderOf(path);
  // A type that could not be found is empty, matches no listed name and so refuses nothing.
  if (!isKernelFileSystem(fileSystemTypeOf(folder))) return {};
  return "Can't create " + path + ": " + folder + " holds devices and the kernel's own files, not address books";
}

bool writeExport(const std::string& path, std::string_view text, const std::string& protectedFile,
                 std::string& error) {
  return streamExport(path, protectedFile, [&](const ExportSink& sink) { return sink(text); }, error);
}

bool streamExport(const std::string& path, const std::string& protectedFile,
                  const std::function<bool(const ExportSink& sink)>& produce, std::string& error) {
  if (isStreamTarget(path)) return streamTo(path, produce, error);
  storage::ReplaceTarget target;
  // Looks at where links lead, not at the name given. An existing file skips the folder check,
  // which concerns new files only; a target that does not resolve is left to replaceBy.
  if (storage::resolveReplaceTarget(path, target) == 0 && !fs::exists(target.path)) {
    error = newFileRefusal(target.path);
    if (!error.empty()) return false;
  }
  return replaceBy(path, protectedFile, produce, error);
}

}  // namespace quillet::interchange
