/*
 * Splits the writer's text into entries, gives each a file name, and brings the folder into line
 * with them. Names, duplicates and the protected file are settled before the first card file is
 * replaced. The previous export list then decides which leftover files may go, and the new list
 * replaces it at the end. Replacing and removing go through one FolderFiles object, opened first
 * and finished last.
 */
#include "tools/quillet-tool/vcard_folder_write.h"

#include <filesystem>

#include "interchange/exchange_files.h"
#include "interchange/export_target.h"
#include "tools/quillet-tool/folder_files.h"
#include "tools/quillet-tool/vcard_folder_names.h"
#include "tools/quillet-tool/whole_file.h"

namespace quillet::tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnd = "END:VCARD\r\n";
// The leading line break makes the search match only at the start of a line, not inside another
// property's name or value.
constexpr std::string_view kUidLine = "\r\nUID:";

// The value of the entry's UID line, its folded continuations joined.
std::string uidOf(std::string_view entry) {
  const std::size_t at = entry.find(kUidLine);
  if (at == std::string_view::npos) return {};
  std::string uid;
  for (std::size_t i = at + kUidLine.size(); i < entry.size(); ++i) {
    // A line break followed by a space is a fold, and all three characters are dropped: two here
    // and one by the loop. "ab", fold, "cd" gives "abcd"; any other CR ends the value.
    if (entry.substr(i, 3) == "\r\n ") {
      i += 2;
      continue;
    }
    if (entry[i] == '\r') break;
    uid += entry[i];
  }
  return uid;
}

bool makeFolder(const std::string& folder, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  error = interchange::newFileRefusal(fs::absolute(folder, ec).lexically_normal().string());
  if (!error.empty()) return false;
  if (fs::create_directory(folder, ec)) return true;
  error = "Can't create " + folder + ": " + ec.message();
  return false;
}

}  // namespace

// The entries' texts are views into `vcards`, which must outlive them. Text after the last end
// line is dropped.
std::vector<VCardEntry> vcardEntries(std::string_view vcards) {
  std::vector<VCardEntry> entries;
  for (std::size_t at = 0; at < vcards.size();) {
    const std::size_t end = vcards.find(kEnd, at);
    if (end == std::string_view::npos) break;
    const std::string_view entry = vcards.substr(at, end + kEnd.size() - at);
    entries.push_back({entry, uidOf(entry)});
    at = end + kEnd.size();
  }
  return entries;
}

bool writeVCardFolder(const std::string& folder, std::string_view vcards, const std::string& protectedFile,
                      FolderExport& result, std::string& error) {
  if (!makeFolder(folder, error)) return false;
  FolderFiles files;
  if (!files.open(folder, error)) return false;
  const fs::path dir(folder);
  // A missing or unreadable list counts as empty, so this export then removes nothing.
  const ExportList before = readExportList(wholeFile((dir / kExportListName).string()).value_or(""));
  std::vector<std::pair<std::string, std::string_view>> cards;  // file name, entry
  ExportList after;
  for (const VCardEntry& e : vcardEntries(vcards)) {
    // A card without a UID is named by its content, so changing it gives it a new file, and the
    // old one is treated as a gone card's.
    const std::string name = fileNameOfUid(e.uid.empty() ? digestOf(e.text) : e.uid);
    if (after.contains(name)) {
      error = "Can't export to " + folder + ": two cards have the UID " + e.uid;
      return false;
    }
    after[name] = digestOf(e.text);
    cards.emplace_back(name, e.text);
  }
  std::error_code ec;
  // Both paths are resolved first, so a relative path or a link to the same folder still compares
  // equal.
  const fs::path guarded = fs::weakly_canonical(protectedFile, ec);
  if (!protectedFile.empty() && guarded.parent_path() == fs::weakly_canonical(dir, ec) &&
      after.contains(guarded.filename().string())) {
    error = interchange::refusedTarget((dir / guarded.filename()).string());
    return false;
  }
  // 1. One file per card; equal files stay as they are.
  for (const auto& [name, text] : cards) {
    // A file that can't be read compares unequal to every text, so it is written.
    if (wholeFile((dir / name).string()) == text) {
      ++result.unchanged;
      continue;
    }
    if (!files.replace(name, text, error)) return false;
    ++result.written;
  }
  // 2. The files of cards that are gone: ours and unchanged are removed.
  for (const auto& [name, digest] : before) {
    if (after.contains(name)) continue;
    const std::optional<std::string> held = wholeFile((dir / name).string());
    // A file already gone needs no removal and simply drops out of the new list.
    if (!held) continue;
    if (digestOf(*held) != digest) {
      result.kept.push_back(name);
      continue;
    }
    // Stopping here leaves the previous list in place, so a later export still knows the files not
    // yet removed; those already removed are passed over.
    if (!files.remove(name, error)) return false;
    ++result.removed;
  }
  // 3. The list of what this export wrote, last.
  return files.replace(std::string(kExportListName), exportListText(after), error) && files.finish(error);
}

}  // namespace quillet::tool
