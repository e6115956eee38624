#include "tables/key_maintenance.h"

#include "tables/counters.h"
#include "tables/error_codes.h"
#include "tables/index_key.h"
#include "tables/pending_counters.h"
#include "tables/record_store.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

// No image and an image that yields no index record both give nothing, and the callers treat them
// alike.
std::optional<IndexRecord> indexOf(TableState& state, const KeyInfo& key, Image image, uint32_t r) {
  if (!image) return std::nullopt;
  return buildIndexRecord(state.description, key, state.tableNumber, *image, r, state.oem());
}

// Mark 0 stands for "valid for every record", above any record number.
uint32_t lowerMark(uint32_t mark, uint32_t r) { return mark == 0 || r < mark ? r : mark; }

void maintainDeferred(TableState& state, const KeyInfo& key, Image newImage, Image oldImage,
                      uint32_t r) {
  RecordStore& store = keyStore(state, key);
  uint8_t owner = static_cast<uint8_t>(key.number);
  Counter c = readCounter(store, state.tableNumber, owner);
  // Records from the mark on await a rebuild anyway. Appending 101 to 105 to a fully valid key
  // sets the mark to 101 on the first, and the other four return here.
  if (c.mark != 0 && r >= c.mark) return;
  auto before = indexOf(state, key, oldImage, r);
  auto after = indexOf(state, key, newImage, r);
  bool same = before && after && before->key == after->key;
  if (same || (!before && !after)) return;
  c.mark = lowerMark(c.mark, r);
  writeCounter(store, state.tableNumber, owner, c);
}

bool isEntryOf(const KeyInfo& key, const StoredRecord& found, uint32_t r) {
  std::optional<uint32_t> n = indexRecordNumber(key, found.key, found.data);
  return n && *n == r;
}

// One stored key: 0, or 40 when the new value belongs to another record.
uint16_t maintainStored(TableState& state, const KeyInfo& key, Image newImage, Image oldImage,
                        uint32_t r) {
  RecordStore& store = keyStore(state, key);
  auto before = indexOf(state, key, oldImage, r);
  auto after = indexOf(state, key, newImage, r);
  if (before && after && before->key == after->key) return kOk;
  int net = 0;
  if (after) {
    if (store.insertNew(after->key, after->data)) {
      ++net;
    } else {
      std::optional<StoredRecord> existing = store.findExact(after->key);
      if (!existing || !isEntryOf(key, *existing, r)) return kCreatesDuplicateKey;
    }
  }
  if (before) {
    std::optional<StoredRecord> found = store.findExact(before->key);
    if (found && isEntryOf(key, *found, r)) {
      store.erase(before->key);
      --net;
    }
  }
  if (net != 0) {
    uint8_t owner = static_cast<uint8_t>(key.number);
    (void)changeTableCounter(
        state, store, owner,
        [net](Counter& c) { c.count = static_cast<uint32_t>(static_cast<int64_t>(c.count) + net); }, true);
  }
  return kOk;
}

uint16_t maintainRange(TableState& state, size_t keys, Image newImage, Image oldImage, uint32_t r,
                       bool append) {
  for (size_t i = 0; i < keys; ++i) {
    const KeyInfo& key = state.description.keys[i];
    if (key.flags & kKeyDynamic) continue;
    if ((key.flags & kKeyDeferred) || append) {
      maintainDeferred(state, key, newImage, oldImage, r);
      continue;
    }
    // The undo passes i as the key count: a refusal at key 3 restores keys 0 to 2. A mark that was
    // lowered is not raised again, which merely makes a later rebuild start earlier.
    if (uint16_t rc = maintainStored(state, key, newImage, oldImage, r)) {
      // Put the keys before this one back as they were.
      (void)maintainRange(state, i, oldImage, newImage, r, append);
      return rc;
    }
  }
  return kOk;
}

}  // namespace

uint16_t maintainKeys(TableState& state, Image newImage, Image oldImage, uint32_t r, bool append) {
  return maintainRange(state, state.description.keys.size(), newImage, oldImage, r, append);
}

}  // namespace quillet::tables

