/*
 * Turns a name as given into the name of the file to make, to open or to hold details. Each public
 * function clips the name, changes only the part before the table separator and puts the rest
 * back. Only NameToOpen() looks at the disk.
 */
#include "cards/card_file_names.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "tables/file_names.h"

namespace quillet::cards {

namespace {

// The name with `extension` after its file part, or nothing when the file
// part is to be taken as it stands.
std::optional<std::string> withExtension(std::string_view name, std::string_view extension) {
  const std::size_t at = name.find(tables::kTableSeparator);
  const std::string_view file = name.substr(0, at);
  if (file.empty() || file.back() == '.' || tables::hasExtension(file) || tables::namesDirectory(file))
    return std::nullopt;
  std::string out(file);
  out += extension;
  // The table name goes back after the extension: "cards\!T" becomes "cards.qlt\!T".
  if (at != std::string_view::npos) out += name.substr(at);
  return out;
}

bool fileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(tables::splitTableName(name).file, error);
}

}  // namespace

std::string NameToMake(std::string_view name) {
  name = tables::clipName(name);
  return withExtension(name, kCardFileExtension).value_or(std::string(name));
}

std::string DetailsFileName(std::string_view cardFileName) {
  cardFileName = tables::clipName(cardFileName);
  const std::size_t at = cardFileName.find(tables::kTableSeparator);
  std::string out(cardFileName.substr(0, at));
  out += kDetailsFileSuffix;
  if (at != std::string_view::npos) out += cardFileName.substr(at);
  return out;
}

std::string NameToOpen(std::string_view name) {
  name = tables::clipName(name);
  std::optional<std::string> own = withExtension(name, kCardFileExtension);
  if (!own) return std::string(name);
  if (fileExists(*own)) return *own;
  // With both files present ".qlt" wins, and with neither the ".qlt" name is returned. This
  // optional is filled whenever the first was, because the refusal depends on the name alone.
  std::optional<std::string> older = withExtension(name, kOlderCardFileExtension);
  return fileExists(*older) ? *older : *own;
}

}  // namespace quillet::cards
