/*
 * Creates the one process state on first use and resets it in place, so references handed out
 * earlier still reach it after a reset.
 */
#include "tables/process_state.h"

#include "tables/table_attachment.h"

namespace quillet::tables {

ProcessState::ProcessState() { storage::transactionInit(storageTransaction); }

ProcessState& processState() {
  static auto* state = new ProcessState;
  return *state;
}

CharSettings& charSettings() { return processState().charSettings; }

void resetProcessState() {
  ProcessState& s = processState();
  storage::transactionEnd(s.storageTransaction);
  // The states first: their dynamic indexes and holds refer to the files.
  s.tableStates.clear();
  for (OpenFile& f : s.openFiles) {
    // Discarding comes before the close, so that unwritten changes are dropped.
    f.file->discardChanges();
    f.file->close();
  }
  s.openFiles.clear();
  s.postedError = PostedError{};
  s.evaluationStack.clear();
  s.transactions = RunTimeTransactions{};
  // The transaction was ended above; this readies the list again, as the constructor does.
  storage::transactionInit(s.storageTransaction);
  s.installedBackend = nullptr;
  s.charSettings = CharSettings::defaults();
  s.pendingMessages = nullptr;
}

}  // namespace quillet::tables
