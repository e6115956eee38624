// Reads by key, record number and position text, and the queries about the
// current record.
#include "tables/error_codes.h"
#include "tables/index_key.h"
#include "tables/operation_registry.h"
#include "tables/record_fetch.h"
#include "tables/record_image.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

// Reads back the number positionText wrote, high byte first; a text too short to hold one gives 0.
uint32_t positionNumber(const std::string& text) {
  if (text.size() < kRecordNumberSize) return 0;
  return base::loadBe32(reinterpret_cast<const uint8_t*>(text.data()));
}

std::string positionText(uint32_t r) {
  Bytes b;
  base::appendBe32(b, r);
  return std::string(b.begin(), b.end());
}

// The oldest entry with the buffer's value (duplicates), or the entry itself.
std::optional<StoredRecord> findByValue(TableState& state, const KeyInfo& key) {
  RecordStore& store = keyStore(state, key);
  // Record number 0 makes this sort before the value's entries for records 1 and up. If records 3
  // and 9 share the value, findNext gives record 3, the lowest number.
  Bytes wanted = indexKeyFor(state, key, recordBuffer(state), 0);
  if (!(key.flags & kKeyDuplicates)) return store.findExact(wanted);
  std::optional<StoredRecord> next = store.findNext(wanted);
  size_t valueEnd = wanted.size() - kRecordNumberSize;
  // findNext may run on into the next value, another key or another kind of record, so the length
  // and all bytes before the record number must match.
  if (!next || next->key.size() != wanted.size() || next->key.compare(0, valueEnd, wanted, 0, valueEnd) != 0)
    return std::nullopt;
  return next;
}

uint16_t getByKey(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  // The search is repeated on each try, so it sees index changes made meanwhile. A refused hold
  // returns before the buffer is filled, so the value sought stays the same.
  return readHolding(op.state, [&] { return fetchRecord(op.state, findByValue(op.state, *key), key); });
}

// A number with no data record ends as kRecordNotFound, since findExact then gives fetchRecord
// nothing.
uint16_t readNumber(TableState& state, uint32_t r) {
  return readHolding(state, [&] {
    return fetchRecord(state, state.storage->findExact(dataRecordKey(state.tableNumber, r)), nullptr);
  });
}

uint16_t getByPointer(OperationContext& op) {
  return readNumber(op.state, static_cast<uint32_t>(op.args.numbers[0]));
}

uint16_t regetByPosition(OperationContext& op) {
  if (op.texts.empty() || op.texts[0].size() < kRecordNumberSize) return kRecordNotFound;
  return readNumber(op.state, positionNumber(op.texts[0]));
}

uint16_t regetByKeyPosition(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  if (op.texts.empty() || op.texts[0].size() < kRecordNumberSize) return kRecordNotFound;
  const std::string& text = op.texts[0];
  uint32_t r = positionNumber(text);
  Bytes value(text.begin() + kRecordNumberSize, text.end());
  // A key without duplicates leaves r out of these bytes, so the entry found may belong to another
  // record.
  Bytes wanted = indexKeyFromValue(op.state, *key, value, r);
  return readHolding(op.state, [&] {
    std::optional<StoredRecord> found = keyStore(op.state, *key).findExact(wanted);
    if (found) {
      std::optional<uint32_t> n = indexRecordNumber(*key, found->key, found->data);
      // If the text names record 5 but the value now belongs to record 8, the entry is dropped and
      // the read answers kRecordNotFound.
      if (!n || *n != r) found.reset();
    }
    return fetchRecord(op.state, found, key);
  });
}

uint16_t recordPointer(OperationContext& op) {
  op.value = static_cast<int32_t>(op.state.currentRecord);
  return kOk;
}

uint16_t recordPosition(OperationContext& op) {
  op.state.positionText = positionText(op.state.currentRecord);
  op.textResult = op.state.positionText;
  return kOk;
}

uint16_t keyPosition(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  // The value comes from the image last read or written, not from the buffer, so edits not yet
  // stored do not alter the position. Record 7 gives 00 00 00 07 followed by the value, the layout
  // regetByKeyPosition takes apart.
  Bytes value = keyValue(op.state.description, *key, op.state.readImage, op.state.oem());
  op.state.positionText = positionText(op.state.currentRecord) + std::string(value.begin(), value.end());
  op.textResult = op.state.positionText;
  return kOk;
}

// 1 when `key` (without duplicates) holds the buffer's value for a record
// other than the current one.
bool keyDuplicates(TableState& state, const KeyInfo& key) {
  if (key.flags & (kKeyDuplicates | kKeyDynamic)) return false;
  std::span<const uint8_t> buffer = recordBuffer(state);
  // Only the entry's key is used below, so the record number passed is a filler. No entry means
  // there is nothing to collide with.
  std::optional<IndexRecord> entry =
      buildIndexRecord(state.description, key, state.tableNumber, buffer, 0, state.oem());
  if (!entry) return false;
  std::optional<StoredRecord> found = keyStore(state, key).findExact(entry->key);
  if (!found) return false;
  std::optional<uint32_t> owner = indexRecordNumber(key, found->key, found->data);
  // With no current record, as before an add, a match counts as a duplicate. With record 5
  // current, an entry owned by 5 is its own and one owned by 8 is a duplicate; an owner that
  // cannot be read counts too.
  return state.currentRecord == 0 || !owner || *owner != state.currentRecord;
}

uint16_t wouldDuplicate(OperationContext& op) {
  for (const KeyInfo& key : op.state.description.keys) {
    // One colliding key settles the answer, so the remaining keys are not searched.
    if (keyDuplicates(op.state, key)) {
      op.value = 1;
      break;
    }
  }
  return kOk;
}

uint16_t keyWouldDuplicate(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  op.value = keyDuplicates(op.state, *key) ? 1 : 0;
  return kOk;
}

// The key named by the last SET-type operation, counted from 1; 0 for
// record order.
uint16_t currentSetKey(OperationContext& op) {
  // setKey is -1 for record order. It keeps its value when a scan begun from a key value goes on
  // in record order, where only sequenceKey is cleared.
  op.value = op.state.setKey + 1;
  return kOk;
}

}  // namespace

void registerRecordReads(HandlerTable& t) {
  t[kGetByKey] = getByKey;
  t[kGetByPointer] = getByPointer;
  // The record number alone decides this read; the key argument is not looked at.
  t[kGetByKeyAndPointer] = getByPointer;
  t[kRegetByPosition] = regetByPosition;
  t[kRegetByKeyPosition] = regetByKeyPosition;
  t[kRecordPointer] = recordPointer;
  t[kKeyPointer] = recordPointer;
  t[kRecordPosition] = recordPosition;
  t[kKeyPosition] = keyPosition;
  t[kWouldDuplicate] = wouldDuplicate;
  t[kKeyWouldDuplicate] = keyWouldDuplicate;
  t[kCurrentSetKey] = currentSetKey;
}

}  // namespace quillet::tables
