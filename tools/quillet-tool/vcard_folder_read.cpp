/*
 * Joins a folder's vCard files into one text and records the line at which each begins. read()
 * fills the text, the starts and the running line count together; where() then searches the starts
 * to turn a line of the joined text back into a file and its own line.
 */
#include "tools/quillet-tool/vcard_folder_read.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "interchange/exchange_files.h"
#include "tools/quillet-tool/whole_file.h"

namespace quillet::tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line breaks as the readers count them: CR LF, LF or CR.
int linesIn(std::string_view text) {
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR directly before an LF isn't counted, so the pair counts once, at its LF.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

bool VCardFolder::read(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && interchange::formatOfName(it->path().string()) == interchange::FileFormat::VCard)
      names.push_back(it->path());
  // An error from opening the folder or from stepping through it ends the loop and is reported
  // here.
  if (ec) {
    error = "Can't read " + folder + ": " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const fs::path& path : names) {
    std::optional<std::string> read = wholeFile(path.string());
    if (!read) {
      error = "Can't read " + path.string() + ": " + std::strerror(errno);
      return false;
    }
    std::string& bytes = *read;
    if (text_.size() + bytes.size() > interchange::kMaxImportBytes) {
      error = "Can't read " + folder + ": its .vcf files hold more than " +
              std::to_string(interchange::kMaxImportBytes >> 20) + " MB";
      return false;
    }
    // Each file may start with a byte order mark; only the text's first would be dropped.
    if (bytes.starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
    // An empty file gets no start entry, so files() leaves it out and no two starts share a line.
    if (bytes.empty()) continue;
    // Without a final line break, the next file's first line would run on from this one's last,
    // and the line count would be one short.
    if (bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
    starts_.push_back({lines_ + 1, path.filename().string()});
    lines_ += linesIn(bytes);
    text_ += bytes;
  }
  return true;
}

std::string VCardFolder::where(int line) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), line,
                                [](int l, const Start& s) { return l < s.firstLine; });
  if (after == starts_.begin()) return "line " + std::to_string(line);
  const Start& s = *std::prev(after);
  return s.name + " line " + std::to_string(line - s.firstLine + 1);
}

}  // namespace quillet::tool
