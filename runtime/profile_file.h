// Profile files: small "[Section]" / "key=value" text files that remember
// settings between runs, read and written one value at a time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillet::runtime {

// Where a profile file named `fileName` lives: a name with a directory part
// is used as it stands, a bare name ("QUILLET.INI") goes into the user's
// configuration folder, $XDG_CONFIG_HOME/quillet/ (default ~/.config/quillet/).
std::filesystem::path profilePath(std::string_view fileName);

// The value of `key` in `section` of the profile text, or `fallback` when
// either is missing. Section and key names match without regard to case;
// the value is the text after "=", without surrounding blanks.
std::string profileLookup(std::string_view text, std::string_view section,
                          std::string_view key, std::string_view fallback);

// The profile text with `key` in `section` set to `value`. Every other line
// (other keys and sections, comments, blank lines, their order) is kept as
// it was; a missing key is added at the end of its section, a missing
// section at the end of the text. Line breaks inside `value` are dropped so
// that a value can never add lines of its own.
std::string profileUpdate(std::string_view text, std::string_view section,
                          std::string_view key, std::string_view value);

// The value from the profile file (see profilePath); `fallback` when the
// file cannot be read.
std::string readProfileString(std::string_view fileName, std::string_view section,
                              std::string_view key, std::string_view fallback);

// Writes one value into the profile file, creating the file and its folder
// (owner-only) when needed. The new text replaces the old one whole
// (storage/os/replacement_file.h), so a failed write never leaves a
// half-written profile; a profile that is the user's own link to the
// user's own file is written at the link's target, another link is
// refused. False on failure.
[[nodiscard]] bool writeProfileString(std::string_view fileName, std::string_view section,
                                      std::string_view key, std::string_view value);

}  // namespace quillet::runtime
