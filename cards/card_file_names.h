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

// The details file beside a card file (cards/details_file.h) adds this to
// the card file's name: "cards.qlt-details", which neither the dialogs'
// filter, nor a bare name, nor the desktop's card-file type takes for a
// card file.
inline constexpr std::string_view kDetailsFileSuffix = "-details";

// The details file of card file `cardFileName`: the suffix after its file
// part, a table name ("\!TABLE") kept after it.
[[nodiscard]] std::string DetailsFileName(std::string_view cardFileName);

// The name of the file a command makes from `name`: ".qlt" added when the
// file part (before "\!") has no extension, does not end with "." (the way
// to ask for none) and names no directory. Trailing blanks are dropped.
[[nodiscard]] std::string NameToMake(std::string_view name);

// The name of the file to open for `name`: as NameToMake, except that a
// bare name whose NAME.qlt does not exist and whose NAME.KSF does names
// the NAME.KSF.
[[nodiscard]] std::string NameToOpen(std::string_view name);

}  // namespace quillet::cards
