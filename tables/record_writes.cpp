// Adds, rewrites and deletes of records, with their keys, counts and memos.
#include <algorithm>

#include "tables/error_codes.h"
#include "tables/key_maintenance.h"
#include "tables/memo_segments.h"
#include "tables/operation_registry.h"
#include "tables/pending_counters.h"
#include "tables/physical_file.h"
#include "tables/record_image.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_locks.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

uint16_t storeNewRecord(TableState& state, bool append) {
  // A stored definition beyond storage's limits opens, but its records
  // cannot be stored: refused here, or the storage would end the program.
  if (!state.description.recordsFitStorage()) return kInvalidRecordDeclaration;
  RecordStore& store = *state.storage;
  state.control->enterExclusiveMode();
  uint32_t r = store.nextId();
  const std::span<uint8_t> record = recordBuffer(state);
  Bytes buffer(record.data(), record.data() + record.size());
  if (uint16_t rc = maintainKeys(state, std::span<const uint8_t>(buffer), std::nullopt, r, append))
    return rc;
  releaseHeldRecord(state);
  state.readImage = buffer;
  store.insert(dataRecordKey(state.tableNumber, r), storedImage(state, buffer));
  state.currentRecord = r;
  state.tableFlags &= ~kFlagMemosNotLoaded;  // the new record's memos are the buffers
  if (!changeTableCounter(state, store, kKindDataRecord, [](Counter& c) { ++c.count; }, false))
    return kAccessDenied;
  return writeMemos(store, state.tableNumber, r, state.description.memos, false, state.oem());
}

uint16_t addRecord(OperationContext& op) { return storeNewRecord(op.state, false); }
uint16_t appendRecord(OperationContext& op) { return storeNewRecord(op.state, true); }

// Locks the current record for a change unless this program holds it.
// False when another program holds it.
bool lockForChange(TableState& state, bool& lockedHere) {
  // Stays false when this program already held the record, so unlockAfterChange makes no unlock
  // call of its own and leaves that hold to releaseHeldRecord.
  lockedHere = false;
  if (holdsRecord(state, state.currentRecord)) return true;
  if (!physicalFile(state).lockRecord(state.currentRecord)) return false;
  lockedHere = true;
  return true;
}

// The record is no longer held or watched after a change.
void unlockAfterChange(TableState& state, bool lockedHere) {
  // Unlocks by currentRecord, so that number must still be the changed record's; eraseRecord
  // zeroes it only afterwards.
  if (lockedHere) physicalFile(state).unlockRecord(state.currentRecord);
  releaseHeldRecord(state);
  state.tableFlags &= ~kFlagWatched;
}

// The first steps of a rewrite or delete: the current record, locked for
// the change, and its stored form. `busy` is the answer when another
// program holds it.
struct Change {
  // With any value but kOk the callers return at once and must not unlock: beginChange has then
  // either taken no lock or already given it back.
  uint16_t rc = kOk;
  bool lockedHere = false;
  Bytes key;
  StoredRecord stored;
};

Change beginChange(TableState& state, uint16_t busy) {
  Change c;
  state.control->enterExclusiveMode();
  if (state.currentRecord == 0) return {kRecordNotAvailable, false, {}, {}};
  if (!lockForChange(state, c.lockedHere)) return {busy, false, {}, {}};
  c.key = dataRecordKey(state.tableNumber, state.currentRecord);
  // Looked up only after the lock is taken, so the image that rewrite compares and eraseRecord
  // takes the keys from is the one the lock covers.
  std::optional<StoredRecord> stored = state.storage->findExact(c.key);
  if (!stored) {
    unlockAfterChange(state, c.lockedHere);
    c.rc = kRecordNotAvailable;
    return c;
  }
  c.stored = std::move(*stored);
  return c;
}

uint16_t rewrite(TableState& state) {
  if (!state.description.recordsFitStorage()) return kInvalidRecordDeclaration;
  Change c = beginChange(state, kAccessDenied);
  if (c.rc != kOk) return c.rc;
  RecordStore& store = *state.storage;
  bool lockedHere = c.lockedHere;
  uint32_t r = state.currentRecord;
  const Bytes& key = c.key;
  state.diskImage = loadedImage(state, c.stored.data);
  if ((state.tableFlags & kFlagWatched) && state.diskImage != state.readImage) {
    unlockAfterChange(state, lockedHere);
    return kRecordChanged;
  }
  const std::span<uint8_t> record = recordBuffer(state);
  Bytes buffer(record.data(), record.data() + record.size());
  uint16_t rc = kOk;
  if (buffer != state.diskImage) {
    rc = maintainKeys(state, std::span<const uint8_t>(buffer),
                      std::span<const uint8_t>(state.diskImage), r, false);
    if (rc == kOk) {
      state.readImage = buffer;
      store.erase(key);
      store.insert(key, storedImage(state, buffer));
    }
  }
  if (rc == kOk && !(state.tableFlags & kFlagMemosNotLoaded))
    rc = writeMemos(store, state.tableNumber, r, state.description.memos, true, state.oem());
  unlockAfterChange(state, lockedHere);
  return rc;
}

uint16_t putRecord(OperationContext& op) { return rewrite(op.state); }

uint16_t putByPointer(OperationContext& op) {
  releaseHeldRecord(op.state);
  op.state.currentRecord = static_cast<uint32_t>(op.args.numbers[0]);
  return rewrite(op.state);
}

uint16_t eraseRecord(OperationContext& op) {
  TableState& state = op.state;
  Change c = beginChange(state, kRecordNotAvailable);
  if (c.rc != kOk) return c.rc;
  RecordStore& store = *state.storage;
  bool lockedHere = c.lockedHere;
  uint32_t r = state.currentRecord;
  // Kept before the record is erased, since maintainKeys needs the old image to work out which
  // index entries to remove.
  state.readImage = loadedImage(state, c.stored.data);
  store.erase(c.key);
  (void)maintainKeys(state, std::nullopt, std::span<const uint8_t>(state.readImage), r, false);
  Counter count = readCounter(store, state.tableNumber, kKindDataRecord);
  // The count is unsigned in use, so a counter already at 0 stays there instead of wrapping
  // around.
  if (count.count > 0) --count.count;
  writeCounter(store, state.tableNumber, kKindDataRecord, count);
  deleteMemos(store, state.tableNumber, r);
  unlockAfterChange(state, lockedHere);
  state.currentRecord = 0;
  return kOk;
}

}  // namespace

void registerRecordWrites(HandlerTable& t) {
  t[kAddRecord] = addRecord;
  t[kAppendRecord] = appendRecord;
  t[kPutRecord] = putRecord;
  t[kPutByPointer] = putByPointer;
  t[kEraseRecord] = eraseRecord;
}

}  // namespace quillet::tables
