#include "cards/staged_file.h"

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

bool WriteStagedFile(const std::string& targetPath, const StagedDeclaration& declare, const StagedWrite& write,
                     std::string_view createMessage, std::string_view writeMessage, const ExchangeReport& report) {
  storage::ReplacementFile replacement;
  if (std::uint16_t code = replacement.begin(targetPath, storage::ReplacementFile::Kind::kNamedForEngine)) {
    report({createMessage, tables::fileLayerFailure(code).code, FailureText(replacement, code)});
    return false;
  }
  // The engine opens the hidden file by name: the name is pinned to the
  // file made for it, so that a file or link put in its place is refused.
  const std::string& hiddenName = replacement.temporaryName();
  storage::FileIdentity identity;
  if (std::uint16_t code = replacement.identify(identity)) {
    report({createMessage, tables::fileLayerFailure(code).code, tables::fileLayerFailureText(code)});
    return false;
  }
  tables::TableDeclaration hidden = declare(hiddenName);
  bool written = false;
  {
    storage::NamePin pin(hiddenName, identity);
    written = write(hidden);
  }
  tables::discardTableState(hidden);
  if (!written) return false;  // the replacement's end removes the hidden file
  if (std::uint16_t code = replacement.commit()) {
    report({writeMessage, code, FailureText(replacement, code)});
    return false;
  }
  return true;
}

}  // namespace quillet::cards
