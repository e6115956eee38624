// The files of an import or export: the format a name or a file's start
// asks for (import_file.h reads one), and replacing one whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/card_export.h"
#include "interchange/card_import.h"

namespace quillet::interchange {

// What is read whole for an import (the files of a vCard folder) is
// refused beyond this; an address book file is read as a stream, of any size.
inline constexpr std::size_t kMaxImportBytes = 256u << 20;

// ".vcf" or ".vcard" is a vCard file, ".csv" a CSV file (ignoring case).
std::optional<FileFormat> formatOfName(const std::string& path);

// A file whose name says neither is taken as a vCard when this much of its
// start holds BEGIN:VCARD (in any case), and as CSV otherwise.
inline constexpr std::size_t kFormatSniffBytes = 1024;

// The format of the file `path` whose start is `text`: the one its name
// asks for, else the one its start shows.
FileFormat formatOf(const std::string& path, std::string_view text);

// True when both name the same file (an existing one by its identity).
bool sameFile(const std::string& a, const std::string& b);

// Replaces the whole of `path` by `text` (storage/os/replacement_file.h): a
// killed or failed write leaves an earlier file whole and nothing visible
// beside it; a file replaced keeps its mode. Refused when `path` is the
// file `protectedFile` (the card file in use), or a link planted by
// another user.
bool writeFileInPlace(const std::string& path, const std::string& text,
                      const std::string& protectedFile, std::string& error);

// The message of a refused target.
std::string refusedTarget(const std::string& path);

}  // namespace quillet::interchange
