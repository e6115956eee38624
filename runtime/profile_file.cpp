/*
 * Reads and writes single values in INI-style text files. Lookup and update both parse the text
 * through splitLines() and parseLine(), whose Line views point into the caller's text, so that
 * text must outlive them. profileLookup() and profileUpdate() work on text in memory alone;
 * readProfileString() and writeProfileString() wrap them with the path and the file access. A
 * write rebuilds the whole text and replaces the file with it.
 */
#include "runtime/profile_file.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/fixed_text.h"
#include "storage/os/replace_target.h"
#include "storage/os/replacement_file.h"

namespace quillet::runtime {
namespace {

constexpr std::uint32_t kNewProfileBits = 0600;

std::string_view trim(std::string_view s) { return base::trimAny(s, " \t\r"); }

// One line of a profile, read as the private-profile format does.
struct Line {
  std::string_view raw;  // without its line break
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view name;   // section or key name
  std::string_view value;  // key lines only
};

// Blank lines, ';' comments, lines without '=' and a '[' lacking its ']' stay Other, but keep
// `raw` so that an update can copy them unchanged.
Line parseLine(std::string_view raw) {
  Line line;
  line.raw = raw;
  std::string_view s = trim(raw);
  if (s.empty() || s.front() == ';') return line;
  if (s.front() == '[') {
    size_t close = s.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Section;
      line.name = trim(s.substr(1, close - 1));
    }
    return line;
  }
  // The first '=' splits the line, so a value may hold more of them: `a = b=c` gives name `a` and
  // value `b=c`.
  size_t eq = s.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Key;
  line.name = trim(s.substr(0, eq));
  line.value = trim(s.substr(eq + 1));
  // Quotes come off after the trim, so blanks inside them survive. The size test keeps a lone
  // quote from counting as both ends.
  if (line.value.size() >= 2 && line.value.front() == '"' && line.value.back() == '"')
    line.value = line.value.substr(1, line.value.size() - 2);
  return line;
}

// A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines.push_back(parseLine(raw));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// An unset or empty HOME falls back to the user's passwd entry, then to the current folder.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string readWhole(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::ostringstream text;
  if (ok) text << in.rdbuf();
  return text.str();
}

}  // namespace

std::filesystem::path profilePath(std::string_view fileName) {
  std::filesystem::path name{std::string(fileName)};
  // Only a bare file name goes under the configuration folder; one with a folder part is used as
  // it stands.
  if (name.has_parent_path()) return name;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Relative values are invalid for XDG folders and are ignored.
  std::filesystem::path base = (config && config[0] == '/')
                                   ? std::filesystem::path(config)
                                   : std::filesystem::path(homeFolder()) / ".config";
  return base / "quillet" / name;
}

std::string profileLookup(std::string_view text, std::string_view section,
                          std::string_view key, std::string_view fallback) {
  // Only the first section of that name counts, as for writing.
  bool inSection = false, sectionSeen = false;
  for (const Line& line : splitLines(text)) {
    if (line.kind == Line::Section) {
      bool match = base::equalsIgnoringCase(line.name, section);
      // A repeated section of the same name leaves this false, so its keys are passed over.
      inSection = match && !sectionSeen;
      sectionSeen = sectionSeen || match;
    } else if (inSection && line.kind == Line::Key && base::equalsIgnoringCase(line.name, key)) {
      // The first matching key wins; if its value is empty, that is returned, not the fallback.
      return std::string(line.value);
    }
  }
  return std::string(fallback);
}

std::string profileUpdate(std::string_view text, std::string_view section,
                          std::string_view key, std::string_view value) {
  // Line breaks are dropped to keep the value on one line: "a\nb" is stored as "ab".
  std::string clean;
  for (char c : value)
    if (c != '\r' && c != '\n') clean += c;
  // One CRLF anywhere makes every line written end in CRLF.
  const std::string_view eol = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::vector<Line> lines = splitLines(text);

  // Find the key's line, or the line after which a new key goes.
  bool inSection = false, sectionSeen = false;
  // lines.size() means "none" for both indexes.
  size_t replaceAt = lines.size(), insertAfter = lines.size();
  for (size_t i = 0; i < lines.size() && replaceAt == lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::Section) {
      bool match = base::equalsIgnoringCase(line.name, section);
      if (match && !sectionSeen) insertAfter = i;
      inSection = match && !sectionSeen;
      sectionSeen = sectionSeen || match;
    } else if (inSection && line.kind == Line::Key && base::equalsIgnoringCase(line.name, key)) {
      replaceAt = i;
    } else if (inSection && !trim(line.raw).empty()) {
      // Blank lines don't move the insertion point: for `[a]`, `x=1`, an empty line and `[b]`, a
      // new key of `a` goes right after `x=1`.
      insertAfter = i;
    }
  }

  std::string out;
  auto emit = [&](std::string_view s) { out.append(s).append(eol); };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == replaceAt) {
      // The key keeps the spelling it has in the file, not the caller's.
      emit(std::string(lines[i].name) + "=" + clean);
      continue;
    }
    emit(lines[i].raw);
    if (replaceAt == lines.size() && i == insertAfter) emit(std::string(key) + "=" + clean);
  }
  if (!sectionSeen) {
    if (!out.empty() && !trim(lines.back().raw).empty()) out.append(eol);
    emit("[" + std::string(section) + "]");
    emit(std::string(key) + "=" + clean);
  }
  return out;
}

std::string readProfileString(std::string_view fileName, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  bool ok = false;
  std::string text = readWhole(profilePath(fileName), ok);
  return profileLookup(text, section, key, fallback);
}

bool writeProfileString(std::string_view fileName, std::string_view section,
                        std::string_view key, std::string_view value) {
  const std::filesystem::path path = profilePath(fileName);
  std::error_code ec;
  // Only a folder made here is narrowed to its owner; an existing one keeps its permissions.
  if (path.has_parent_path() && !std::filesystem::exists(path.parent_path(), ec)) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return false;
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, ec);
  }
  // The user's own link (to a dotfiles folder, say) is written where it
  // points, so that the link stays; another user's link is refused.
  storage::ReplaceTarget target;
  if (storage::resolveReplaceTarget(path.string(), target) != storage::dos::kOk) return false;
  bool existed = false;
  // Reading the resolved target, not `path`, makes the text updated and the file replaced the same
  // one.
  const std::string text = profileUpdate(readWhole(target.path, existed), section, key, value);
  std::string error;
  return storage::replaceWholeFile(target.path, text, error, kNewProfileBits) == storage::dos::kOk;
}

}  // namespace quillet::runtime
