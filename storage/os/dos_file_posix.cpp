// DOS file services on POSIX: pread/pwrite on 64-bit offsets, fdatasync for
// the commit, Linux open-file-description locks for byte ranges and sharing.
//
// A handle is the descriptor number itself. Descriptors are opened for
// reading and writing whenever the file allows it, whatever the DOS access,
// so that byte-range locks can be exclusive as DOS locks are; the DOS access
// is enforced here instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>

#include "storage/os/dos_file.h"
#include "storage/os/dos_file_sharing.h"

namespace quillet::storage {

std::uint16_t dosErrorFromErrno(int err) {
  switch (err) {
    case 0: return dos::kOk;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return dos::kInsufficientMemory;
    case EXDEV: return dos::kNotSameDevice;
    case EBUSY: return dos::kSharingViolation;
    case EAGAIN:
    case EDEADLK: return dos::kLockViolation;
    case ENOSPC:
    case EDQUOT: return dos::kDiskFull;
    case EEXIST:
    case ENOTEMPTY: return dos::kFileExists;
    case ENOLCK:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP: return dos::kInvalidFunction;
    default: return dos::kGeneralFailure;
  }
}

namespace {

std::string parentDirectory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a directory entry (a create or a rename) durable; errors ignored.
void syncDirectoryOf(const std::string& path) {
  const int fd = ::open(parentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

class PosixFileSystem final : public DosFileSystem {
 public:
  std::uint16_t open(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    return openFile(path, mode, false, handle);
  }
  std::uint16_t create(const std::string& path, std::uint8_t mode, DosHandle& handle) override {
    return openFile(path, mode, true, handle);
  }

  std::uint16_t close(DosHandle handle) override {
    if (open_.erase(handle) == 0) return dos::kInvalidHandle;
    // Linux releases the descriptor even when close reports EINTR or EIO.
    return ::close(handle) < 0 && errno != EINTR ? dosErrorFromErrno(errno) : dos::kOk;
  }

  std::uint16_t duplicate(DosHandle handle, DosHandle& copy) override {
    copy = kNoHandle;
    const auto it = open_.find(handle);
    if (it == open_.end()) return dos::kInvalidHandle;
    const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return dosErrorFromErrno(errno);
    if (fd > std::numeric_limits<DosHandle>::max()) {
      ::close(fd);
      return dos::kTooManyOpenFiles;
    }
    copy = static_cast<DosHandle>(fd);
    open_[copy] = it->second;
    return dos::kOk;
  }

  std::uint16_t readAt(DosHandle handle, std::uint64_t position, void* buffer, std::size_t count,
                       std::size_t& done) override {
    done = 0;
    const Entry* e = find(handle);
    if (!e) return dos::kInvalidHandle;
    if (e->access == open_mode::kWriteOnly) return dos::kAccessDenied;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
      const ssize_t n = ::pread(handle, bytes + done, count - done, static_cast<off_t>(position + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dosErrorFromErrno(errno);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return dos::kOk;
  }

  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override {
    done = 0;
    const Entry* e = find(handle);
    if (!e) return dos::kInvalidHandle;
    if (e->access == open_mode::kReadOnly) return dos::kAccessDenied;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
      const ssize_t n = ::pwrite(handle, bytes + done, count - done, static_cast<off_t>(position + done));
      if (n < 0 && errno == EINTR) continue;
      // A full disk stops the write short, as under DOS; so does any failure
      // once some bytes were written.
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT || done > 0)) break;
      if (n < 0) return dosErrorFromErrno(errno);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return dos::kOk;
  }

  std::uint16_t fileLength(DosHandle handle, std::uint64_t& length) override {
    length = 0;
    if (!find(handle)) return dos::kInvalidHandle;
    struct stat st;
    if (::fstat(handle, &st) < 0) return dosErrorFromErrno(errno);
    length = static_cast<std::uint64_t>(st.st_size);
    return dos::kOk;
  }

  std::uint16_t identify(DosHandle handle, FileIdentity& identity) override {
    if (!find(handle)) return dos::kInvalidHandle;
    struct stat st;
    if (::fstat(handle, &st) < 0) return dosErrorFromErrno(errno);
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return dos::kOk;
  }

  std::uint16_t setLength(DosHandle handle, std::uint64_t length) override {
    const Entry* e = find(handle);
    if (!e) return dos::kInvalidHandle;
    if (e->access == open_mode::kReadOnly) return dos::kAccessDenied;
    return retry([&] { return ::ftruncate(handle, static_cast<off_t>(length)); });
  }

  std::uint16_t commit(DosHandle handle) override {
    if (!find(handle)) return dos::kInvalidHandle;
    // The data and what reading it back needs (the length of a file that
    // grew); times and other metadata the flush never relies on may wait.
    return retry([&] { return ::fdatasync(handle); });
  }

  std::uint16_t lock(DosHandle handle, std::uint64_t position, std::uint64_t length) override {
    const Entry* e = find(handle);
    if (!e) return dos::kInvalidHandle;
    return rangeLock(handle, e->fdWritable ? F_WRLCK : F_RDLCK, position, length);
  }

  std::uint16_t unlock(DosHandle handle, std::uint64_t position, std::uint64_t length) override {
    if (!find(handle)) return dos::kInvalidHandle;
    return rangeLock(handle, F_UNLCK, position, length);
  }

  bool lockingUnavailable() override { return false; }

  std::uint16_t remove(const std::string& path) override {
    return whileUnshared(path, [&]() -> std::uint16_t {
      if (::unlink(path.c_str()) < 0) return dosErrorFromErrno(errno);
      syncDirectoryOf(path);
      return dos::kOk;
    });
  }

  std::uint16_t rename(const std::string& from, const std::string& to) override {
    return whileUnshared(from, [&]() -> std::uint16_t {
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) < 0) {
        if (errno != EINVAL && errno != ENOSYS) return dosErrorFromErrno(errno);
        // File system without RENAME_NOREPLACE: a link cannot replace either.
        if (::link(from.c_str(), to.c_str()) < 0) return dosErrorFromErrno(errno);
        if (::unlink(from.c_str()) < 0) return dosErrorFromErrno(errno);
      }
      syncDirectoryOf(to);
      if (parentDirectory(from) != parentDirectory(to)) syncDirectoryOf(from);
      return dos::kOk;
    });
  }

  std::uint16_t createNew(const std::string& path, std::uint8_t mode, std::uint32_t permissions,
                          DosHandle& handle) override {
    handle = kNoHandle;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return dosErrorFromErrno(errno);
    // No folder commit here: the file only matters once replace() has
    // renamed it, and that commits the folder.
    const std::uint16_t r = adoptNewFile(fd, mode, permissions, handle);
    if (r != dos::kOk) ::unlink(path.c_str());
    return r;
  }

  std::uint16_t createUnnamed(const std::string& folder, std::uint8_t mode, std::uint32_t permissions,
                              DosHandle& handle) override {
    handle = kNoHandle;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels and file systems without O_TMPFILE answer one of these.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return dos::kInvalidFunction;
    if (fd < 0) return dosErrorFromErrno(errno);
    return adoptNewFile(fd, mode, permissions, handle);
  }

  std::uint16_t linkUnnamed(DosHandle handle, const std::string& path) override {
    if (!find(handle)) return dos::kInvalidHandle;
    // Linking a descriptor by AT_EMPTY_PATH needs a capability; the
    // descriptor's /proc entry does not.
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) < 0 &&
        ::linkat(handle, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) < 0)
      return dosErrorFromErrno(errno);
    return dos::kOk;
  }

  std::uint16_t replace(const std::string& from, const std::string& to) override {
    return whileUnshared(to, [&]() -> std::uint16_t {
      if (::rename(from.c_str(), to.c_str()) < 0) return dosErrorFromErrno(errno);
      syncDirectoryOf(to);
      return dos::kOk;
    });
  }

 private:
  struct Entry {
    std::uint8_t access;
    bool fdWritable;
  };

  const Entry* find(DosHandle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  // As under DOS, a file that is open elsewhere cannot be deleted or renamed
  // (32): an unlinked card file would take every later save with it. The
  // file is held denying all access while its name changes, so nobody opens
  // it meanwhile. A file this process may not open at all is changed
  // unchecked.
  template <typename F>
  std::uint16_t whileUnshared(const std::string& path, F change) {
    DosHandle held = kNoHandle;
    std::uint16_t r = openFile(path, open_mode::kReadWrite | open_mode::kDenyAll, false, held);
    if (r == dos::kAccessDenied) r = openFile(path, open_mode::kReadOnly | open_mode::kDenyAll, false, held);
    if (r == dos::kSharingViolation) return r;
    const std::uint16_t result = change();
    if (held != kNoHandle) (void)close(held);
    return result;
  }

  template <typename F>
  static std::uint16_t retry(F call) {
    int r;
    do {
      r = call();
    } while (r < 0 && errno == EINTR);
    return r < 0 ? dosErrorFromErrno(errno) : dos::kOk;
  }

  static std::uint16_t rangeLock(int fd, short type, std::uint64_t position, std::uint64_t length) {
    // POSIX reads length 0 as "to the end of the file"; for DOS it is empty.
    if (length == 0) return dos::kOk;
    const int err = ofdLock(fd, F_OFD_SETLK, type, position, length);
    return err == 0 ? dos::kOk : dosErrorFromErrno(err);
  }

  // Opens with O_RDWR when possible; a read-only request falls back to
  // O_RDONLY on a file or file system that refuses writing. O_NONBLOCK keeps
  // a name that leads to a FIFO (a path stored in a damaged or hostile file)
  // from blocking the open; openFile refuses such a file and clears the flag.
  static int openDescriptor(const std::string& path, std::uint8_t access, bool create, bool& created,
                            bool& writable) {
    created = false;
    writable = true;
    if (create) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) {
        created = fd >= 0;
        return fd;
      }
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && access == open_mode::kReadOnly && (errno == EACCES || errno == EROFS ||
                                                    errno == EPERM || errno == ETXTBSY)) {
      writable = false;
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    return fd;
  }

  // Takes a descriptor of a file this layer just made: its permission bits,
  // its sharing, its handle.
  std::uint16_t adoptNewFile(int fd, std::uint8_t mode, std::uint32_t permissions, DosHandle& handle) {
    std::uint16_t result = dos::kOk;
    if ((mode & open_mode::kAccessMask) > open_mode::kReadWrite || (mode & open_mode::kSharingMask) > open_mode::kDenyNone)
      result = dos::kInvalidAccess;
    else if (fd > std::numeric_limits<DosHandle>::max()) result = dos::kTooManyOpenFiles;
    else if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) < 0) result = dosErrorFromErrno(errno);
    else result = acquireSharing(fd, true, mode);
    if (result != dos::kOk) {
      ::close(fd);
      return result;
    }
    handle = static_cast<DosHandle>(fd);
    open_[handle] = Entry{static_cast<std::uint8_t>(mode & open_mode::kAccessMask), true};
    return dos::kOk;
  }

  std::uint16_t openFile(const std::string& path, std::uint8_t mode, bool create, DosHandle& handle) {
    handle = kNoHandle;
    const std::uint8_t access = mode & open_mode::kAccessMask;
    const std::uint8_t sharing = mode & open_mode::kSharingMask;
    if (access > open_mode::kReadWrite || sharing > open_mode::kDenyNone) return dos::kInvalidAccess;
    bool created = false, writable = true;
    const int fd = openDescriptor(path, access, create, created, writable);
    if (fd < 0) return dosErrorFromErrno(errno);
    struct stat st;
    std::uint16_t result = dos::kOk;
    if (::fstat(fd, &st) < 0) {
      result = dosErrorFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
      result = dos::kAccessDenied;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0) {
      result = dosErrorFromErrno(errno);
    } else if (fd > std::numeric_limits<DosHandle>::max()) {
      result = dos::kTooManyOpenFiles;
    } else {
      result = acquireSharing(fd, writable, mode);
    }
    if (result != dos::kOk) {
      ::close(fd);
      return result;
    }
    if (created) syncDirectoryOf(path);
    handle = static_cast<DosHandle>(fd);
    open_[handle] = Entry{access, writable};
    return dos::kOk;
  }

  std::unordered_map<DosHandle, Entry> open_;
};

}  // namespace

std::unique_ptr<DosFileSystem> newPosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace quillet::storage
