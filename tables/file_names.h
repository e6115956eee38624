// File names of tables: the name variable splits into a physical file and a
// table inside it at "\!", and the file part is completed to a full path.
//
// On this platform a path is absolute when it begins with "/", otherwise the
// current directory is put in front; "." and ".." components are resolved,
// the case is kept (the file system is case-sensitive) and ".KSF" is added
// when the last component has no extension and does not end with ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::tables {

inline constexpr std::string_view kTableSeparator = "\\!";
inline constexpr std::string_view kUnnamedTable = "UNNAMED";
inline constexpr std::string_view kDefaultExtension = ".KSF";

struct TableName {
  std::string file;   // the part before "\!" (or the whole name)
  std::string table;  // in capitals; "UNNAMED" when the name has no "\!"
};

// Splits a name (trailing blanks already ignored) at its first "\!".
[[nodiscard]] TableName splitTableName(std::string_view name);

// True when the name names a table inside a file.
[[nodiscard]] bool hasTableSeparator(std::string_view name);

// Completes `name` to a full path with the default extension. Returns 0,
// 45 for an empty or over-long name, or 3 when the current directory cannot
// be read or the result is too long.
[[nodiscard]] uint16_t completeFileName(std::string_view name, std::string& full);

// As completeFileName but without adding an extension: the name of a
// directory or a file taken as it stands.
[[nodiscard]] uint16_t completePath(std::string_view name, std::string& full);

// The full name a table reports: the path, then "\!" and the table name
// unless the table is "UNNAMED".
[[nodiscard]] std::string fullTableName(const std::string& path, std::string_view table);

// The name variable without its trailing blanks.
[[nodiscard]] std::string_view clipName(std::string_view name);

// The new name of a copy or rename: blanks, tabs and line breaks around the
// path removed (those inside it kept), and all of them in the table part,
// which is put in capitals; the path keeps its case.
[[nodiscard]] std::string cleanNewName(std::string_view name);

// True when `name` names a directory rather than a file: it ends with "/",
// or its last component is "." or "..".
[[nodiscard]] bool namesDirectory(std::string_view name);

// The last path component of `path` and whether it has an extension.
[[nodiscard]] std::string_view baseName(std::string_view path);
[[nodiscard]] bool hasExtension(std::string_view path);

}  // namespace quillet::tables
