#include "cards/staged_file.h"

#include <memory>
#include <vector>

#include "storage/os/name_pin.h"
#include "storage/os/replacement_file.h"
#include "tables/error_state.h"
#include "tables/table_operation.h"

namespace quillet::cards {

namespace {

// A refused target's reason, else the table layer's text of the code.
std::string FailureText(const storage::ReplacementFile& replacement, std::uint16_t code) {
  return replacement.refusal().empty() ? tables::fileLayerFailureText(code) : replacement.refusal();
}

}  // namespace

bool WriteStagedFiles(const std::vector<StagedFile>& files, std::string_view createMessage,
                      std::string_view writeMessage, const ExchangeReport& report) {
  // Each file under its hidden name first; a replacement that goes without
  // its commit removes its hidden file and leaves its target as it was.
  std::vector<std::unique_ptr<storage::ReplacementFile>> replacements;
  for (const StagedFile& file : files) {
    auto& replacement = replacements.emplace_back(std::make_unique<storage::ReplacementFile>());
    if (std::uint16_t code = replacement->begin(file.target, storage::ReplacementFile::Kind::kNamedForEngine)) {
      report({createMessage, tables::fileLayerFailure(code).code, FailureText(*replacement, code)});
      return false;
    }
    // The engine opens the hidden file by name: the name is pinned to the
    // file made for it, so that a file or link put in its place is refused.
    const std::string& hiddenName = replacement->temporaryName();
    storage::FileIdentity identity;
    if (std::uint16_t code = replacement->identify(identity)) {
      report({createMessage, tables::fileLayerFailure(code).code, tables::fileLayerFailureText(code)});
      return false;
    }
    storage::NamePin pin(hiddenName, identity);
    if (!file.write(hiddenName)) return false;
  }
  // Then every one takes its name, one right after the other.
  for (auto& replacement : replacements)
    if (std::uint16_t code = replacement->commit()) {
      report({writeMessage, code, FailureText(*replacement, code)});
      return false;
    }
  return true;
}

bool WriteStagedFile(const std::string& targetPath, const StagedDeclaration& declare, const StagedWrite& write,
                     std::string_view createMessage, std::string_view writeMessage, const ExchangeReport& report) {
  const std::vector<StagedFile> one{{targetPath, [&](const std::string& hiddenName) {
                                       tables::TableDeclaration hidden = declare(hiddenName);
                                       const bool written = write(hidden);
                                       tables::discardTableState(hidden);
                                       return written;
                                     }}};
  return WriteStagedFiles(one, createMessage, writeMessage, report);
}

}  // namespace quillet::cards
