#include "resources/error_texts.h"

#include <charconv>
#include <map>

#include "resources/embedded.h"

namespace quillet::resources {
namespace {

// One entry a line: the code, one blank and the text between double quotes
// (quoted so that texts ending in a blank keep it). Lines starting with '#'
// and empty lines are comments.
bool parseLine(std::string_view line, int& code, std::string_view& text) {
  const char* end = line.data() + line.size();
  auto [p, ec] = std::from_chars(line.data(), end, code);
  if (ec != std::errc() || end - p < 3 || p[0] != ' ' || p[1] != '"' || end[-1] != '"')
    return false;
  text = std::string_view(p + 2, static_cast<std::size_t>(end - p - 3));
  return true;
}

std::map<int, std::string_view> loadTable() {
  std::map<int, std::string_view> table;
  std::string_view data = embeddedFile("error_texts.txt").value_or("");
  while (!data.empty()) {
    const std::size_t eol = data.find('\n');
    std::string_view line = data.substr(0, eol);
    data = eol == std::string_view::npos ? std::string_view() : data.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int code = 0;
    std::string_view text;
    if (!line.empty() && line[0] != '#' && parseLine(line, code, text)) table.emplace(code, text);
  }
  return table;
}

}  // namespace

std::optional<std::string_view> errorText(int code) {
  static const std::map<int, std::string_view> table = loadTable();
  const auto it = table.find(code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace quillet::resources
