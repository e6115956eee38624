/*
 * Turns what a search found into the current record. fetchRecord lets go of the old record,
 * follows an index record to its data record, takes a requested hold, then fills the buffer and
 * loads the memos. The current record number is 0 until the buffer is filled, so a read that finds
 * nothing leaves no current record. readHolding repeats such a read while another program holds
 * the record. The key builders at the end make the bytes that index searches compare.
 */
#include "tables/record_fetch.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tables/error_codes.h"
#include "tables/index_key.h"
#include "tables/memo_segments.h"
#include "tables/operation_codes.h"
#include "tables/record_image.h"
#include "tables/table_format.h"
#include "tables/table_locks.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

// A refused hold ends the operation's storage work so that the other
// program can go on, as the end of an operation would.
void endStorageWork(TableState& state) {
  // A transaction's changes stay unwritten until commit, so nothing is flushed and the file's mode
  // is left alone.
  if (state.fileState & kStateTransaction) return;
  (void)state.control->flush();
  state.control->enterSharedMode();
}

}  // namespace

uint16_t fetchRecord(TableState& state, const std::optional<StoredRecord>& found, const KeyInfo* key) {
  releaseHeldRecord(state);
  state.tableFlags &= ~kFlagWatched;
  state.currentRecord = 0;
  if (!found) return kRecordNotFound;

  std::optional<StoredRecord> data = found;
  if (key != nullptr) {
    std::optional<uint32_t> r = indexRecordNumber(*key, found->key, found->data);
    data = r ? state.storage->findExact(dataRecordKey(state.tableNumber, *r)) : std::nullopt;
    if (!data) return kRecordNotFound;
  }
  std::optional<uint32_t> r = dataRecordNumber(data->key);
  if (!r) return kRecordNotFound;

  if (state.tableFlags & kFlagHoldNext) {
    // The hold comes before the buffer is touched: a refusal leaves the buffer intact and the
    // request flags set for the next try.
    if (!holdRecord(state, *r)) {
      endStorageWork(state);
      return kRecordAlreadyHeld;
    }
  }
  Bytes image = loadedImage(state, data->data);
  std::span<uint8_t> buffer = recordBuffer(state);
  std::copy(image.begin(), image.end(), buffer.begin());
  // Kept so that a rewrite of a watched record can tell whether the stored record has changed
  // since.
  state.readImage = image;
  state.currentRecord = *r;
  if (state.tableFlags & kFlagWatchNext) state.tableFlags |= kFlagWatched;

  if (state.tableFlags & kFlagSkipMemosNext) {
    state.tableFlags |= kFlagMemosNotLoaded;
  } else {
    readMemos(*state.storage, state.tableNumber, *r, state.description.memos, state.oem());
    state.tableFlags &= ~kFlagMemosNotLoaded;
  }
  state.tableFlags &= ~(kFlagHoldNext | kFlagWatchNext | kFlagSkipMemosNext);
  return kOk;
}

uint16_t readHolding(TableState& state, const std::function<uint16_t()>& read) {
  // The clock starts once, before the loop, so the limit covers all tries together.
  if ((state.tableFlags & kFlagHoldNext) && state.holdTimeout >= 0)
    state.holdStart = timeLimitClock();
  for (;;) {
    uint16_t rc = read();
    if (rc != kRecordAlreadyHeld) {
      // One-read requests end with the read, also one that found nothing.
      state.tableFlags &= ~(kFlagHoldNext | kFlagWatchNext | kFlagSkipMemosNext);
      return rc;
    }
    if (!holdMayRetry(state)) {
      state.tableFlags &= ~kFlagHoldNext;
      return rc;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Bytes indexKeyFromValue(const TableState& state, const KeyInfo& key, const Bytes& value, uint32_t r) {
  Bytes out = kindPrefix(state.tableNumber, static_cast<uint8_t>(key.number));
  out += value;
  // With table 5, key 2, value "AB" and r 7 the bytes are 00 00 00 05, 02, 41 42, 00 00 00 07;
  // without duplicates the last four are absent.
  if (key.flags & kKeyDuplicates) base::appendBe32(out, r);
  return out;
}

Bytes indexKeyFor(const TableState& state, const KeyInfo& key, std::span<const uint8_t> record,
                  uint32_t r) {
  return indexKeyFromValue(state, key, keyValue(state.description, key, record, state.oem()), r);
}

bool hasPrefix(const Bytes& key, const Bytes& prefix) {
  return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace quillet::tables
