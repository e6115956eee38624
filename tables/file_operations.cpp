// Operations on a table as a whole: open, close, create, remove, empty and
// the counts.
#include "tables/error_codes.h"
#include "tables/open_files.h"
#include "tables/operation_registry.h"
#include "tables/physical_file.h"
#include "tables/record_keys.h"
#include "tables/table_attachment.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"
#include "tables/table_open.h"
#include "tables/table_state.h"
#include "tables/transactions.h"

namespace quillet::tables {

namespace {

// The create bit is masked out of the mode before the open steps run, while registerOpenTable gets
// the mode as the caller passed it. A failed open registers nothing and sets freeState.
uint16_t openTable(OperationContext& op) {
  uint16_t mode = static_cast<uint16_t>(op.args.numbers[0]);
  uint16_t rc = openTableSteps(op.state, mode & ~kModeCreate, OpenForm::Plain);
  if (rc != kOk) {
    op.freeState = true;
    return rc;
  }
  registerOpenTable(op.declaration, mode);
  return kOk;
}

// The declaration is unregistered even when the close steps fail; their code is still what the
// caller gets.
uint16_t closeTable(OperationContext& op) {
  uint16_t rc = closeTableSteps(op.state);
  unregisterOpenTable(op.declaration);
  return rc;
}

uint16_t createTable(OperationContext& op) {
  if (!(op.state.attributes & kTableMayCreate)) return kNoCreateAttribute;
  // A table whose records storage cannot hold is refused before the file is touched.
  if (!op.state.description.recordsFitStorage()) return kInvalidRecordDeclaration;
  if (uint16_t rc = openTableSteps(op.state, kModeCreateDenyNone, OpenForm::Replace)) return rc;
  return closeTableSteps(op.state);
}

uint16_t removeTable(OperationContext& op) {
  TableState& state = op.state;
  uint16_t rc = openTableSteps(state, kModeOpenDenyNone, OpenForm::Remove);
  if (rc != kOk) return rc;
  PhysicalFile& file = physicalFile(state);
  // The record found may lie outside the table names, so the first byte of its key is checked
  // before it counts as one.
  std::optional<StoredRecord> name = file.findNext(Bytes(1, kTableNamePrefix));
  bool otherTables = name && !name->key.empty() && name->key[0] == kTableNamePrefix;
  // Another declaration of this program may still have the file open (on
  // the very table removed): the file then stays, emptied of the table.
  if (otherTables || state.attachment->file->uses > 1) {
    deleteTableRecords(file, state.tableNumber);
    return closeTableSteps(state);
  }
  // The last table goes with its file.
  rc = removeFile(state.attachment->file);
  // This path does not pass through closeTableSteps, so the state is detached from the file here,
  // whatever code removeFile gave.
  state.tableFlags &= ~kFlagOpen;
  state.attachment.reset();
  state.storage = nullptr;
  state.control = nullptr;
  return rc;
}

uint16_t emptyTable(OperationContext& op) {
  TableState& state = op.state;
  state.control->enterExclusiveMode();
  deleteTableRecords(*state.storage, state.tableNumber);
  return writeNewTable(state);
}

// A missing counter record and one that parseCounter rejects both read as 0.
uint32_t counterValue(RecordStore& store, const Bytes& key) {
  std::optional<StoredRecord> r = store.findExact(key);
  std::optional<Counter> c = r ? parseCounter(r->data) : std::nullopt;
  return c ? c->count : 0;
}

uint16_t recordCount(OperationContext& op) {
  op.value = static_cast<int32_t>(
      counterValue(*op.state.storage, counterKey(op.state.tableNumber, kKindDataRecord)));
  return kOk;
}

// The counter is looked up like that of the data records, but with the key's number in place of
// the record kind and in the store that keyStore picks for the key.
uint16_t keyEntryCount(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  op.value = static_cast<int32_t>(counterValue(
      keyStore(op.state, *key), counterKey(op.state.tableNumber, static_cast<uint8_t>(key->number))));
  return kOk;
}

// With a current record this is the length of one record, otherwise that of all records: 10
// records of 120 bytes give 1200.
uint16_t tableBytes(OperationContext& op) {
  uint32_t length = op.state.description.recordLength;
  if (op.state.fileState & kStateCurrent) {
    op.value = static_cast<int32_t>(length);
    return kOk;
  }
  uint32_t count =
      counterValue(*op.state.storage, counterKey(op.state.tableNumber, kKindDataRecord));
  op.value = static_cast<int32_t>(count * length);
  return kOk;
}

}  // namespace

// The index counts from 0, and one outside the key list gives null, which callers must test. The
// pointer leads into the description's own list, so it holds only while that list is unchanged.
const KeyInfo* keyArgument(const OperationContext& op) {
  const auto& keys = op.state.description.keys;
  if (op.args.key < 0 || static_cast<size_t>(op.args.key) >= keys.size()) return nullptr;
  return &keys[static_cast<size_t>(op.args.key)];
}

void registerFileOperations(HandlerTable& t) {
  t[kOpenTable] = openTable;
  t[kShareTable] = openTable;
  t[kCloseTable] = closeTable;
  t[kCreateTable] = createTable;
  t[kRemoveTable] = removeTable;
  t[kEmptyTable] = emptyTable;
  t[kRecordCount] = recordCount;
  t[kKeyEntryCount] = keyEntryCount;
  t[kTableBytes] = tableBytes;
}

}  // namespace quillet::tables
