/*
 * Derives file names from UIDs and converts the export list between its text and a map. The digest
 * serves both: it stands in for a UID too long to write out, and it is the value the list keeps
 * for each name.
 */
#include "tools/quillet-tool/vcard_folder_names.h"

#include <cstdio>
#include <sstream>

namespace quillet::tool {

namespace {

constexpr std::string_view kExtension = ".vcf";
constexpr char kEscape = '_';

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '+' || c == '@';
}

}  // namespace

std::string digestOf(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    // The byte goes in before the multiplication, and the product wraps modulo 2^64. Changing
    // either step would make digests in existing lists stop matching.
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string fileNameOfUid(std::string_view uid) {
  std::string name;
  for (std::size_t i = 0; i < uid.size(); ++i) {
    const char c = uid[i];
    if (plain(c) && !(i == 0 && c == '.')) {
      name += c;
    } else {
      char escaped[4];
      // The cast keeps a byte above 127 from printing as a negative int's eight hex digits. "a/b"
      // becomes "a_2Fb".
      std::snprintf(escaped, sizeof escaped, "%c%02X", kEscape, static_cast<unsigned char>(c));
      name += escaped;
    }
  }
  if (name.empty() || name.size() + kExtension.size() > kMostNameBytes) name = std::string(1, kEscape) + "u" + digestOf(uid);
  return name + std::string(kExtension);
}

ExportList readExportList(const std::string& text) {
  ExportList list;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    // An empty name would mean the folder itself, and a slash could lead to a file outside it.
    if (tab == std::string::npos || tab == 0 || line.find('/') != std::string::npos) continue;
    list[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return list;
}

std::string exportListText(const ExportList& list) {
  std::string text;
  for (const auto& [name, digest] : list) text += name + "\t" + digest + "\n";
  return text;
}

}  // namespace quillet::tool
