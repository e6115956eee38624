/*
 * Maps file names to formats and moves whole files between disk and memory. Writing goes to a
 * temporary file that replaces the target by a rename only once its content has been written,
 * flushed and closed. Failures come back as false with a message for the user.
 */
#include "interchange/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

namespace fs = std::filesystem;

// write may take only part of the text or be interrupted by a signal, so it is repeated from where
// it stopped. A result of 0 counts as failure, as repeating it might not end.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // Existing files are compared by identity, so a link to the card file is recognised too.
  // Otherwise the resolved paths are compared.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

std::optional<FileFormat> formatOfName(const std::string& path) {
  const std::string extension = lowerAscii(fs::path(path).extension().string());
  if (extension == ".vcf" || extension == ".vcard") return FileFormat::VCard;
  if (extension == ".csv") return FileFormat::Csv;
  return std::nullopt;
}

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = "Can't read " + path + ": " + ec.message();
    return false;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxImportBytes) {
    error = "Can't read " + path + ": larger than " + std::to_string(kMaxImportBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  text.assign(static_cast<std::size_t>(size), '\0');
  // A file that has shrunk since its size was taken gives a short read and fails here.
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
    error = "Can't read " + path;
    return false;
  }
  return true;
}

std::string refusedTarget(const std::string& path) {
  return "Can't export to " + path + ": it is the card file in use";
}

bool writeFileInPlace(const std::string& path, const std::string& text,
                      const std::string& protectedFile, std::string& error) {
  if (sameFile(path, protectedFile)) {
    error = refusedTarget(path);
    return false;
  }
  // The same directory means the same file system, which rename needs.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "Can't create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes 0600: a file replaced keeps its mode, a new one gets the
  // usual mode.
  struct stat earlier {};
  // The mask can only be read by setting it, so it is put back at once. With 022 a new file gets
  // 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, ::stat(path.c_str(), &earlier) == 0 ? earlier.st_mode & 07777 : 0666 & ~mask);
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  // close may change errno, so the cause of a failed write or flush is kept for the message.
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "Can't write " + path + ": " + std::strerror(written && closed ? errno : saved);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace quillet::interchange
