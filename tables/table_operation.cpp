#include "tables/table_operation.h"

#include <map>
#include <memory>

#include "storage/file_damage.h"
#include "storage/os/disk_full.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/open_files.h"
#include "tables/operation_codes.h"
#include "tables/operations.h"
#include "tables/pending_counters.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/record_store.h"
#include "tables/table_attachment.h"
#include "tables/table_declaration.h"
#include "tables/table_open.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

// A stream-state table is flushed only once this many pages are modified.
constexpr size_t kStreamFlushPages = 40;

std::map<const TableDeclaration*, std::unique_ptr<TableState>>& tableStates() {
  return processState().tableStates;
}

struct Check {
  bool run = true;
  bool skip = false;
  uint16_t error = kOk;
};

Check checkState(const OperationRow& row, uint16_t fileState) {
  uint16_t missing = row.required & ~fileState;
  if (missing) {
    if (missing & kStateOpen) return {false, false, kFileNotOpen};
    // The rebuilds run on a closed table: nothing more is examined.
    if (!(fileState & kStateOpen)) return {};
    if (missing & (kStateCurrent | kStateSequence)) return {false, false, kRecordNotAvailable};
    if (missing & kStateExclusive) return {false, false, kExclusiveAccessRequired};
    if (missing & kStateWrite) return {false, false, kAccessDenied};
    return {false, true, kOk};
  }
  uint16_t present = row.forbidden & fileState;
  if (present & kStateOpen) return {false, false, kFileAlreadyOpen};
  if (present & kStateTransaction) return {false, false, kLogoutAlreadyActive};
  if (present) return {false, true, kOk};
  return {};
}

// End of an operation on an open table: write its changes and let other
// programs in, unless it streams (and little is pending) or is inside a
// transaction, whose commit writes everything at once.
uint16_t storageStep(TableState& state) {
  StorageControl* store = state.control;
  if (store == nullptr) return kOk;
  if ((state.fileState & kStateStream) && store->modifiedPages() < kStreamFlushPages) return kOk;
  if (state.fileState & kStateTransaction) return kOk;
  uint16_t rc = store->flush();
  store->enterSharedMode();
  return rc;
}

// After a successful open: the access mode decides the write and exclusive
// bits. Every sharing mode that denies others something (deny all, deny
// write, deny read) counts as exclusive; compatibility and deny none do not.
void noteOpenMode(TableState& state, uint16_t mode) {
  state.openMode = mode;
  uint16_t sharing = mode & kModeSharingMask;
  namespace om = storage::open_mode;
  if (sharing == om::kDenyAll || sharing == om::kDenyWrite || sharing == om::kDenyRead)
    state.fileState |= kStateExclusive;
  else
    state.fileState &= ~kStateExclusive;
  // Any access but read only (write only and read and write) may write.
  if ((mode & kModeAccessMask) != om::kReadOnly)
    state.fileState |= kStateWrite;
  else
    state.fileState &= ~kStateWrite;
}

// Damage found in a file (storage/file_damage.h) is an error of the
// operation that met it, never the end of the program: the engine unwinds
// to here, the file keeps its damaged mark and takes no further write. Only
// the operations that end its use still run on it.

PhysicalFile* attachedFile(const TableState& state) {
  return state.attachment && state.attachment->file ? state.attachment->file->file.get() : nullptr;
}

bool endsUse(uint16_t code) {
  return code == kCloseTable || code == kCommitTransaction || code == kRollbackTransaction ||
         code == kUnlockTable;
}

bool refusedAsDamaged(const TableState& state, uint16_t code) {
  const PhysicalFile* file = attachedFile(state);
  return file != nullptr && file->damaged() && !endsUse(code);
}

// After damage met inside an operation: its changes are dropped, other
// programs are let in again, a commit cut short ends the transaction as a
// failed one does, and an open cut short gives its file back.
void settleDamage(TableState& state, uint16_t code) {
  try {
    storage::DamageGuard guard;
    if (code == kCommitTransaction && (state.fileState & kStateTransaction)) {
      dropPendingCounters(nullptr);
      fileBackend().endTransaction();
      state.fileState &= ~kStateTransaction;
    }
    if (PhysicalFile* file = attachedFile(state)) {
      dropPendingCounters(file);
      file->discardChanges();
      file->enterSharedMode();
    }
    if (!state.isOpen()) (void)closeTableSteps(state, false);
  } catch (const storage::DamageFound&) {
    // Nothing of the file is read or written any more.
  }
}

bool fullDiskRefusal(uint16_t result, const TableState& state) {
  const PhysicalFile* file = attachedFile(state);
  return !storage::diskFullNote(result, (file != nullptr && file->stoppedAtFullDisk()) || writeStoppedAtFullDisk())
              .empty();
}

struct Outcome {
  uint16_t result = kOk;
  int32_t value = 0;
  std::string textResult;
  bool freeState = false;
};

Outcome failed(uint16_t result) {
  Outcome out;
  out.result = result;
  return out;
}

Outcome runOperation(uint16_t code, TableState& state, TableDeclaration& table, const OperationArgs& args,
                     std::vector<std::string>&& texts) {
  state.errorNote = {};
  if (refusedAsDamaged(state, code)) return failed(kFileDamaged);
  Outcome out;
  try {
    storage::DamageGuard guard;
    // Adds keep their counters pending; anything else may read them.
    if (code != kAddRecord) writePendingCounters(state);
    OperationHandler handler = operationRow(code) ? operationHandler(code) : nullptr;
    OperationContext op{state, table, args, std::move(texts), 0, {}};
    out.result = handler ? handler(op) : uint16_t{kUnsupportedFunction};
    out.value = op.value;
    out.textResult = std::move(op.textResult);
    out.freeState = op.freeState;
    // Attached to its file (also right after the open itself).
    if (state.control != nullptr) {
      uint16_t flushed = storageStep(state);
      if (out.result == kOk) out.result = flushed;
    }
  } catch (const storage::DamageFound&) {
    settleDamage(state, code);
    Outcome out = failed(kFileDamaged);
    // An open cut short frees its state as every failed open does.
    out.freeState = !state.isOpen();
    return out;
  }
  // A failure on a file found damaged is told as its damage; a refused
  // write that was a full disk says so.
  if (out.result != kOk) {
    if (const PhysicalFile* file = attachedFile(state); file != nullptr && file->damaged()) out.result = kFileDamaged;
  }
  // The disk's own "disk full" (a create or a commit on a full disk).
  if (const FileLayerFailure failure = fileLayerFailure(out.result); failure.code != out.result) {
    out.result = failure.code;
    state.errorNote = failure.note;
  }
  if (state.errorNote.empty() && fullDiskRefusal(out.result, state)) state.errorNote = kDiskFullNote;
  return out;
}

void updateState(TableState& state, const OperationRow& row, uint16_t code, const Check& check,
                 uint16_t result, const OperationArgs& args) {
  state.postFlags = 0;
  bool success = check.run && result == kOk;
  if (success) {
    state.fileState |= row.set;
    state.fileState &= ~row.clearOnSuccess;
    state.postFlags |= row.post;
    if (code == kOpenTable || code == kShareTable)
      noteOpenMode(state, static_cast<uint16_t>(args.numbers[0]));
  } else {
    state.fileState &= ~row.clearOnFailure;
    if (result == kFileNotOpen || ((row.post & kPostFreeState) && result != kFileAlreadyOpen))
      state.postFlags |= kPostFreeState;
  }
  // A table that is still open keeps its state: a close refused inside a
  // transaction must not lose the open file and its pending changes.
  if (state.isOpen()) state.postFlags &= ~kPostFreeState;
  state.lastError = result;
}

}  // namespace

TableState* findTableState(const TableDeclaration& table) {
  auto it = tableStates().find(&table);
  return it == tableStates().end() ? nullptr : it->second.get();
}

void discardTableState(const TableDeclaration& table) { tableStates().erase(&table); }

int32_t tableOperation(uint16_t code, TableDeclaration& table, const OperationArgs& args) {
  if (code == kProbe) return 0;
  static const OperationRow kNoRow{};
  const OperationRow* found = operationRow(code);
  const OperationRow& row = found ? *found : kNoRow;

  std::vector<std::string> texts(row.textArguments);
  for (size_t i = texts.size(); i-- > 0;) texts[i] = popText();

  int32_t value = 0;
  std::string textResult;
  uint16_t result = kOk;
  bool skipped = false;
  bool freeState = false;
  std::string_view note;

  TableState* state = findTableState(table);
  if (state == nullptr) {
    auto made = std::make_unique<TableState>();
    result = makeTableState(table, *made);
    if (result == kOk) {
      state = made.get();
      tableStates()[&table] = std::move(made);
    }
  }

  if (state != nullptr) {
    Check check = checkState(row, state->fileState);
    if (check.run) {
      Outcome out = runOperation(code, *state, table, args, std::move(texts));
      result = out.result;
      value = out.value;
      textResult = std::move(out.textResult);
      freeState = out.freeState;
      note = state->errorNote;
    } else {
      result = check.error;
      skipped = check.skip;
    }
    if (result != kOk) value = 0;
    updateState(*state, row, code, check, result, args);
    if (freeState) state->postFlags |= kPostFreeState;
  }

  if (row.textResult) pushText(std::move(textResult));

  if (state != nullptr) {
    if (state->postFlags & kPostClearError) clearPostedError();
    if (state->postFlags & kPostFreeState) tableStates().erase(&table);
  }
  bool posted = result != kOk && !skipped;
  if (posted) postError(result, &table, note);
  if (code == kAtBeginning || code == kAtEnd) return posted ? 1 : value;
  return value;
}

}  // namespace quillet::tables
