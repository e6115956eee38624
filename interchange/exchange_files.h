// The files of an import or export: the format a name asks for, the size
// limit of an import (import_file.h reads one), and replacing one whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "interchange/card_export.h"
#include "interchange/card_import.h"

namespace quillet::interchange {

// A larger address book is refused rather than read.
inline constexpr std::size_t kMaxImportBytes = 256u << 20;

// ".vcf" or ".vcard" is a vCard file, ".csv" a CSV file (ignoring case).
std::optional<FileFormat> formatOfName(const std::string& path);

// True when both name the same file (an existing one by its identity).
bool sameFile(const std::string& a, const std::string& b);

// Replaces the whole of `path` by `text` (storage/replacement_file.h): a
// killed or failed write leaves an earlier file whole and nothing visible
// beside it; a file replaced keeps its mode. Refused when `path` is the
// file `protectedFile` (the card file in use), or a link planted by
// another user.
bool writeFileInPlace(const std::string& path, const std::string& text,
                      const std::string& protectedFile, std::string& error);

// The message of a refused target.
std::string refusedTarget(const std::string& path);

}  // namespace quillet::interchange
