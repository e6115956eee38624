// A file of its own that the engine writes under a hidden name beside its
// target (storage/os/replacement_file.h) and that takes the target's name only
// after its last commit: the name shows the file that was there whole or the
// new one complete, never a part, and a link planted at the name is refused
// instead of followed (storage/os/replace_target.h). The change export and New
// make their files this way.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/change_exchange.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

// The declaration of the file a name variable names (over a record buffer
// of the caller's).
using StagedDeclaration = std::function<tables::TableDeclaration(std::span<const char> nameVariable)>;
// Writes the hidden file through its declaration, reporting its own
// failures; true when the file is complete and closed.
using StagedWrite = std::function<bool(tables::TableDeclaration& hidden)>;

// Makes the file at `targetPath` (a full path) through `write` and puts it
// in the target's place. False when it was not: a target that may not be
// replaced or a hidden file that could not be made is reported with
// `createMessage`, a failed rename with `writeMessage`; the target is then
// left as it was and the hidden file removed.
bool WriteStagedFile(const std::string& targetPath, const StagedDeclaration& declare, const StagedWrite& write,
                     std::string_view createMessage, std::string_view writeMessage, const ExchangeReport& report);

// Several files made together: each written under its hidden name by its
// `write` (which names its own declarations, closes what it opened and
// answers true when its file is complete), in order; only when all are
// complete does each take its target's name, one right after the other.
// False when one was not made: the targets not yet renamed are left as
// they were, the hidden files removed. Files that belong together say so
// inside (a stamp both carry), so a reader tells a pair from one file
// renamed without the other.
struct StagedFile {
  std::string target;
  std::function<bool(const std::string& hiddenName)> write;
};
bool WriteStagedFiles(const std::vector<StagedFile>& files, std::string_view createMessage,
                      std::string_view writeMessage, const ExchangeReport& report);

}  // namespace quillet::cards
