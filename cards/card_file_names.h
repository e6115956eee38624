// The names of card files and change files as the user gives them. A name
// without an extension means NAME.qlt, the extension the dialogs, the
// desktop's file type and the user look for. Card files made before ".qlt"
// was the program's own carry the storage's ".KSF": a bare name still opens
// such a NAME.KSF when no NAME.qlt is there.
#pragma once

#include <string>
#include <string_view>

namespace quillet::cards {

inline constexpr std::string_view kCardFileExtension = ".qlt";
inline constexpr std::string_view kOlderCardFileExtension = ".KSF";

// The file dialogs' filter: both kinds of card file, then every file.
inline constexpr std::string_view kCardFileFilter = "Quillet|*.qlt;*.KSF|ALL|*.*";

// The name of the file a command makes from `name`: ".qlt" added when the
// file part (before "\!") has no extension, does not end with "." (the way
// to ask for none) and names no directory. Trailing blanks are dropped.
[[nodiscard]] std::string NameToMake(std::string_view name);

// The name of the file to open for `name`: as NameToMake, except that a
// bare name whose NAME.qlt does not exist and whose NAME.KSF does names
// the NAME.KSF.
[[nodiscard]] std::string NameToOpen(std::string_view name);

}  // namespace quillet::cards
