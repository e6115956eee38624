// sendCommand: the driver's command texts.
#include "tables/char_settings.h"
#include "tables/error_codes.h"
#include "tables/operation_registry.h"
#include "tables/physical_file.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_open.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

constexpr std::string_view kDriverName = "KESTROVE";
constexpr std::string_view kFullBuild = "FULLBUILD";

// Equality is by the ANSI weights in force: with the default identity table the case must match
// exactly.
bool is(std::string_view text, std::string_view command) {
  return collatingCompare(text, command) == 0;
}

uint16_t fullBuild(OperationContext& op, std::string_view command) {
  TableState& state = op.state;
  // The answer is the setting before any change, so FULLBUILD=ON on a table with the flag clear
  // answers OFF.
  op.textResult = (state.tableFlags & kFlagFullRebuild) ? "ON" : "OFF";
  if (command.size() > kFullBuild.size() && command[kFullBuild.size()] == '=') {
    // Only the two characters after '=' are looked at: ON sets the flag and any other text clears
    // it.
    if (command.substr(kFullBuild.size() + 1, 2) == "ON")
      state.tableFlags |= kFlagFullRebuild;
    else
      state.tableFlags &= ~kFlagFullRebuild;
  }
  return kOk;
}

// The name of the table that follows `after` in name order, in the file of
// an open table.
uint16_t nextTableName(OperationContext& op, std::string_view after) {
  if (op.state.storage == nullptr) return kOk;
  Bytes key(1, kTableNamePrefix);
  key.append(after.begin(), after.end());
  std::optional<StoredRecord> next = op.state.storage->findNext(key);
  // The next record may be of another kind once the names run out; the result text is then left as
  // it was.
  if (next && !next->key.empty() && next->key[0] == kTableNamePrefix)
    op.textResult.assign(next->key.begin() + 1, next->key.end());
  return kOk;
}

uint16_t sendCommand(OperationContext& op) {
  const std::string command = op.texts.empty() ? std::string() : op.texts[0];
  bool open = op.state.tableFlags & kFlagOpen;
  if (is(command, "REGISTER")) {
    op.textResult = kDriverName;
    return kOk;
  }
  if (is(command, "IMPORTFILE")) return kFileNotOpen;
  if (is(command, "FREEFILE")) {
    if (open) return kFileAlreadyOpen;
    op.freeState = true;
    return kOk;
  }
  if (is(command, "VALIDATEFILE")) {
    if (open) return kFileAlreadyOpen;
    op.freeState = true;
    uint16_t rc = openTableSteps(op.state, kModeOpenDenyNone, OpenForm::Plain);
    if (rc != kOk) return rc;
    // Every page is read once: a file that opens may still be damaged further in.
    const bool sound = physicalFile(op.state).pagesSound();
    // The table is closed whether or not its pages were sound, and damage takes precedence over
    // the close's own code.
    rc = closeTableSteps(op.state);
    return sound ? rc : uint16_t{kFileDamaged};
  }
  if (size_t at = command.find("TCF="); at != std::string::npos) {
    fileBackend().setTransactionFile(command.substr(at + 4));
    return kOk;
  }
  // The character after the word must be '=' or nothing, so a longer word such as FULLBUILDER is
  // not taken.
  if (std::string_view(command).substr(0, kFullBuild.size()) == kFullBuild &&
      (command.size() == kFullBuild.size() || command[kFullBuild.size()] == '='))
    return fullBuild(op, command);
  if (size_t at = command.find("PNM="); at != std::string::npos && open)
    return nextTableName(op, std::string_view(command).substr(at + 4));
  // A text that matches no command, or PNM= without an open table, succeeds and does nothing.
  return kOk;
}

}  // namespace

void registerDriverCommands(HandlerTable& t) { t[kSendCommand] = sendCommand; }

}  // namespace quillet::tables
