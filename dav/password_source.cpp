/*
 * Obtains the password from a file or from the environment and reports failure as a PasswordSource
 * with an error text instead of throwing. choosePassword decides between the two, and
 * readPasswordFile opens the file once and does every check and read on that one descriptor, so
 * what was checked is what is read.
 */
#include "dav/password_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::dav {
namespace {

// A password, or a token of a few hundred characters, fits with room to
// spare; a larger file is the wrong file.
constexpr std::size_t kMaxPasswordFileBytes = 4096;

// Builds the failed result with its password left empty; the reason passed in must not contain
// anything from the file.
PasswordSource refused(const std::string& path, std::string_view reason) {
  return {false, {}, "Password file " + path + ": " + std::string(reason)};
}

// Closes the descriptor however the reading ends.
struct FileHandle {
  // Negative when open failed, in which case there is nothing to close. The handle must not be
  // copied, or two destructors would close the same descriptor.
  int fd;
  ~FileHandle() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

PasswordSource readPasswordFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before the type check.
  const FileHandle file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return refused(path, std::strerror(errno));
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return refused(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return refused(path, "not a regular file");
  if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0) return refused(path, "its group or others may read it (chmod 600 it)");
  // Refuses early by the reported size; the loop below checks again, because the file may grow
  // after fstat.
  if (static_cast<std::size_t>(info.st_size) > kMaxPasswordFileBytes)
    return refused(path, "too large for a password file");
  // One byte more than the limit, so that a file of 4097 bytes is noticed instead of being cut to
  // 4096. It also keeps the space offered to read() above zero, so a result of 0 can only mean the
  // end of the file.
  std::string content(kMaxPasswordFileBytes + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    const ssize_t got = read(file.fd, content.data() + size, content.size() - size);
    // A signal interrupted the read before any data came; it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(path, std::strerror(errno));
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (size > kMaxPasswordFileBytes) return refused(path, "too large for a password file");
  }
  content.resize(size);
  // Cutting at the first CR or LF handles both Unix and Windows line ends. A file that starts with
  // an empty line ends up empty and is refused below.
  const std::size_t lineEnd = content.find_first_of("\r\n");
  if (lineEnd != std::string::npos) content.resize(lineEnd);
  if (content.empty()) return refused(path, "holds no password on its first line");
  return {true, std::move(content), {}};
}

PasswordSource choosePassword(const std::optional<std::string>& passwordFile,
                              const std::optional<std::string>& environmentValue) {
  // A file that was named but is refused does not fall back to the environment, so the user sees
  // the error about the file.
  if (passwordFile) return readPasswordFile(*passwordFile);
  // A variable set to an empty string counts as not set.
  if (environmentValue && !environmentValue->empty()) return {true, *environmentValue, {}};
  return {false, {}, "No password: give --password-file FILE or set " + std::string(kPasswordVariable)};
}

std::optional<std::string> passwordFromEnvironment() {
  // getenv needs a null-terminated name, which a string_view does not promise, hence the temporary
  // string.
  const char* value = std::getenv(std::string(kPasswordVariable).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace quillet::dav
