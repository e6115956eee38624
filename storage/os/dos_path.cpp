/*
 * Turns a file name into an absolute path by working on the text, touching the system just to read
 * the current directory. completePath joins a relative name to that directory, resolves the joined
 * text into components, rebuilds the path from them and decides on the extension last. Symbolic
 * links are not followed, so ".." drops the component before it.
 */
#include "storage/os/dos_path.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

#include "storage/os/dos_codes.h"

namespace quillet::storage {
namespace {

std::string currentDirectory(bool& ok) {
  std::vector<char> buffer(PATH_MAX);
  ok = ::getcwd(buffer.data(), buffer.size()) != nullptr;
  return ok ? std::string(buffer.data()) : std::string();
}

// Splits on "/" and resolves "." and ".." by name.
std::vector<std::string_view> resolvedComponents(std::string_view path) {
  // The parts are views into the caller's text, which must outlive them and stay unchanged.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

std::uint16_t completePath(std::string_view name, std::string_view extension, std::string& full) {
  full.clear();
  std::string joined;
  if (!name.empty() && name.front() == '/') {
    joined = name;
  } else {
    bool ok = false;
    joined = currentDirectory(ok);
    if (!ok) return dos::kPathNotFound;
    joined += '/';
    joined += name;
  }
  // Whether the name itself ends in a directory ("x/", "x/.", "x/..") is
  // judged before resolution: then there is no file part to extend.
  const std::vector<std::string_view> parts = resolvedComponents(joined);
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  if (result.empty()) result = "/";
  const std::string_view last = parts.empty() ? std::string_view() : parts.back();
  // Without the "/.." test, "x/.." would put the extension on the parent directory's name.
  const bool namesFile = !name.empty() && name.back() != '/' && !name.ends_with("/.") &&
                         !name.ends_with("/..") && name != "." && name != ".." && !last.empty();
  if (namesFile) {
    // With ".KSF", "DATA." ends as "DATA", "DATA" as "DATA.KSF" and ".x" as ".x.KSF".
    if (last.size() > 1 && last.back() == '.') {
      result.pop_back();
    } else if (last.find('.', 1) == std::string_view::npos) {
      result += extension;
    }
  }
  // PATH_MAX counts the terminating null; on failure full stays empty.
  if (result.size() >= PATH_MAX) return dos::kPathNotFound;
  full = std::move(result);
  return dos::kOk;
}

}  // namespace quillet::storage
