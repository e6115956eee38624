#include "interchange/exchange_files.h"

#include <filesystem>

#include "interchange/byte_source.h"
#include "interchange/text_codec.h"
#include "storage/replacement_file.h"

namespace quillet::interchange {

namespace fs = std::filesystem;

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

std::optional<FileFormat> formatOfName(const std::string& path) {
  const std::string extension = lowerAscii(fs::path(path).extension().string());
  if (extension == ".vcf" || extension == ".vcard") return FileFormat::VCard;
  if (extension == ".csv") return FileFormat::Csv;
  return std::nullopt;
}

ImportFile::~ImportFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ImportFile::open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    error = "Can't read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "Can't read " + path + ": not a file";
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxImportBytes) {
    error = "Can't read " + path + ": larger than " + std::to_string(kMaxImportBytes >> 20) + " MB";
    return false;
  }
  return true;
}

std::string ImportFile::start(std::size_t bytes) const {
  std::string text(bytes, '\0');
  const ssize_t n = ::pread(fd_, text.data(), bytes, 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

ImportOutcome ImportFile::import(FileFormat format, tables::TableDeclaration& cardFile, cards::CardRecord& buffer,
                                 cards::Stamp now) {
  ByteSource in(fd_);
  return importContacts(in, format, cardFile, buffer, now);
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
  return storage::replaceWholeFile(path, text, error) == storage::dos::kOk;
}

}  // namespace quillet::interchange
