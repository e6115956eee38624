/*
 * Turns the names a program gives for tables into full paths and table names, and back.
 * splitTableName separates the two parts at the separator; complete takes a file name, puts the
 * current directory in front of a relative one, lets normalise resolve its dots and adds the
 * extension if wanted. The table part is put in capitals where a name is split or cleaned, and
 * fullTableName joins the parts again.
 */
#include "tables/file_names.h"

#include "base/fixed_text.h"
#include "tables/text_case.h"

#include <climits>
#include <unistd.h>

#include <vector>

namespace quillet::tables {

namespace {

constexpr uint16_t kOk = 0;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kInvalidFilename = 45;

// Path limits of the platform: a name and a completed path must each fit.
constexpr size_t kNameLimit = PATH_MAX;

// Joins the components of `path`, dropping "." and resolving "..".
std::string normalise(std::string_view path) {
  // The parts act as a stack: /a/./b/../c keeps a, pushes and drops b, then adds c, giving /a/c. A
  // ".." with nothing left to drop is ignored, so the path never climbs above the root.
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

uint16_t complete(std::string_view name, bool addExtension, std::string& full) {
  if (name.empty() || name.size() >= kNameLimit) return kInvalidFilename;
  std::string joined;
  if (name.front() != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return kPathNotFound;
    joined = cwd;
    joined += '/';
  }
  joined += name;
  // This is asked of the name as given, because normalise removes the ending "/", "." or ".." that
  // marks a directory.
  bool directory = namesDirectory(name);
  std::string path = normalise(joined);
  // hasExtension says no for a name ending in a dot, so that ending is tested apart: data becomes
  // data.KSF, while data. stays as it is.
  if (addExtension && !directory && !hasExtension(path) && name.back() != '.')
    path += kDefaultExtension;
  if (path.size() >= kNameLimit) return kPathNotFound;
  full = std::move(path);
  return kOk;
}

}  // namespace

TableName splitTableName(std::string_view name) {
  size_t at = name.find(kTableSeparator);
  if (at == std::string_view::npos) return {std::string(name), std::string(kUnnamedTable)};
  return {std::string(name.substr(0, at)), upperCase(name.substr(at + kTableSeparator.size()))};
}

bool hasTableSeparator(std::string_view name) {
  return name.find(kTableSeparator) != std::string_view::npos;
}

uint16_t completeFileName(std::string_view name, std::string& full) {
  return complete(name, true, full);
}

uint16_t completePath(std::string_view name, std::string& full) {
  return complete(name, false, full);
}

std::string fullTableName(const std::string& path, std::string_view table) {
  if (table == kUnnamedTable) return path;
  std::string out = path;
  out += kTableSeparator;
  out += table;
  return out;
}

std::string_view clipName(std::string_view name) { return base::clip(name); }

std::string cleanNewName(std::string_view name) {
  constexpr std::string_view kSpace = " \t\r\n";
  // Blanks inside a path are part of a Linux file name: dropping them would
  // copy onto another file. Only those around it go.
  size_t at = name.find(kTableSeparator);
  std::string_view file = name.substr(0, at);
  std::string out(base::trimAny(file, kSpace));
  if (at == std::string_view::npos) return out;
  std::string table;
  // For example " my file \! new tab " becomes my file\!NEWTAB.
  for (char c : name.substr(at + kTableSeparator.size()))
    if (kSpace.find(c) == std::string_view::npos) table += c;
  return out + std::string(kTableSeparator) + upperCase(table);
}

bool namesDirectory(std::string_view name) {
  if (name.empty()) return false;
  if (name.back() == '/') return true;
  std::string_view last = baseName(name);
  return last == "." || last == "..";
}

std::string_view baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool hasExtension(std::string_view path) {
  std::string_view last = baseName(path);
  size_t dot = last.rfind('.');
  // A leading dot and a final dot do not count: .data and data. have no extension, data.x has one.
  return dot != std::string_view::npos && dot != 0 && dot + 1 < last.size();
}

}  // namespace quillet::tables
