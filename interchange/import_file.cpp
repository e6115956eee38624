/*
 * Holds one descriptor from open until destruction, also when open refuses the file, and after a
 * successful open lets the caller sample the start before the whole is streamed through
 * importContacts.
 */
#include "interchange/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interchange/byte_source.h"

namespace quillet::interchange {

ImportFile::~ImportFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ImportFile::open(const std::string& path, std::string& error) {
  // Not blocking on a FIFO: what is not a regular file is refused below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    error = "Can't read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "Can't read " + path + ": not a file";
    return false;
  }
  return true;
}

std::string ImportFile::start(std::size_t bytes) const {
  std::string text(bytes, '\0');
  // pread leaves the descriptor's offset where it is, so sampling takes nothing from a later
  // import; a failed read gives an empty string.
  const ssize_t n = ::pread(fd_, text.data(), bytes, 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

ImportOutcome ImportFile::import(FileFormat format, cards::CardFile& cardFile, cards::DetailsFile& details,
                                 cards::Stamp now) {
  ByteSource in(fd_);
  return importContacts(in, format, cardFile, details, now);
}

}  // namespace quillet::interchange
