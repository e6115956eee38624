/*
 * Decides whether an import or export is vCard or CSV and replaces a file whole, unless it is the
 * one in use. The name's extension settles the format before any text is looked at.
 */
#include "interchange/exchange_files.h"

#include <filesystem>

#include "base/ascii.h"
#include "interchange/text_codec.h"
#include "storage/os/replacement_file.h"

namespace quillet::interchange {

namespace fs = std::filesystem;

// An empty name matches nothing, so an empty protected file protects nothing.
bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // Identity rather than spelling is compared here, so a symbolic or hard link to the card file is
  // recognised too. The path comparison below serves names that do not exist yet.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

std::optional<FileFormat> formatOfName(const std::string& path) {
  const std::string extension = base::lowerAscii(fs::path(path).extension().string());
  if (extension == ".vcf" || extension == ".vcard") return FileFormat::VCard;
  if (extension == ".csv") return FileFormat::Csv;
  return std::nullopt;
}

FileFormat formatOf(const std::string& path, std::string_view text) {
  if (std::optional<FileFormat> named = formatOfName(path)) return *named;
  const std::string start = base::lowerAscii(text.substr(0, kFormatSniffBytes));
  return start.find("begin:vcard") != std::string::npos ? FileFormat::VCard : FileFormat::Csv;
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
