// Rebuilding keys from the data records: rebuildKeys, rebuildKeysAndCompact,
// rebuildKey, and the dynamic indexes built on demand (optionally with a
// filter over the record's fields).
#include <algorithm>
#include <cctype>
#include <map>

#include "base/fixed_text.h"
#include "tables/error_codes.h"
#include "tables/index_key.h"
#include "tables/key_maintenance.h"
#include "tables/operation_registry.h"
#include "tables/physical_file.h"
#include "tables/record_image.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_open.h"
#include "tables/table_state.h"
#include "tables/text_case.h"

namespace quillet::tables {

namespace {

// Shared out in rebuildOne over the key's value length plus 36: a value of 64 bytes gives 1000000
// / 100 = 10000 records read per batch.
constexpr size_t kBatchBytes = 1000000;
constexpr size_t kCheckpointPages = 40;

// The state of one key's rebuild, living inside rebuildOne and holding references only.
// inTableFile is true when the key's entries go to the same store as the data records; only then
// do page counts and flushes of the table's control matter to the build.
struct Build {
  TableState& state;
  const KeyInfo& key;
  RecordStore& store;
  bool inTableFile;
  uint32_t count = 0;
  uint32_t firstDuplicate = 0;  // 0 = none
};

// Keeps the lowest number, since storeBatch meets records in key order and not in record order:
// after 90, a duplicate at 40 must still pull the value down to 40.
void noteDuplicate(Build& b, uint32_t r) {
  if (b.firstDuplicate == 0 || r < b.firstDuplicate) b.firstDuplicate = r;
}

// `next` is the first record not yet known to be indexed (0: all are). The
// mark never claims more: a checkpoint that survives a crash leaves the key
// valid below it.
void checkpoint(Build& b, uint32_t next) {
  uint32_t mark = next;
  // With next 500 and a first duplicate at 120 the mark becomes 120. With next 0 it is 120 as
  // well, so a later rebuild starts again at the record that could not be indexed. It stays 0 only
  // without duplicates.
  if (b.firstDuplicate != 0 && (mark == 0 || b.firstDuplicate < mark)) mark = b.firstDuplicate;
  writeCounter(b.store, b.state.tableNumber, static_cast<uint8_t>(b.key.number), {b.count, mark});
  if (b.inTableFile) (void)b.state.control->flush();
}

// A deferred key keeps its entries for the records below `start`.
void dropEntriesFrom(Build& b, uint32_t start) {
  Bytes prefix = kindPrefix(b.state.tableNumber, static_cast<uint8_t>(b.key.number));
  Bytes at = prefix;
  // The count is taken afresh from the entries that stay, so the stored counter is not needed for
  // a deferred key.
  b.count = 0;
  for (;;) {
    std::optional<StoredRecord> rec = b.store.findNext(at);
    if (!rec || rec->key.compare(0, prefix.size(), prefix) != 0) return;
    // The key is copied before the erase below, so the walk can go on from it although its record
    // may be gone.
    at = rec->key;
    std::optional<uint32_t> r = indexRecordNumber(b.key, rec->key, rec->data);
    // An entry whose record number cannot be read is kept and counted; erasing needs a known
    // number at or above start.
    if (r && *r >= start)
      b.store.erase(rec->key);
    else
      ++b.count;
  }
}

// Moves one batch, in key order, into the key's store. The batch's records
// from `first` on are indexed only once it is all moved.
void storeBatch(Build& b, const std::map<Bytes, std::pair<Bytes, uint32_t>>& batch, uint32_t first) {
  for (const auto& [key, entry] : batch) {
    const auto& [data, r] = entry;
    // A key already present is no error when it belongs to the same record: a rebuild that starts
    // below entries already stored meets them again, and they must be neither inserted nor counted
    // twice. Another owner, or one that cannot be read, makes r a duplicate.
    if (std::optional<StoredRecord> existing = b.store.findExact(key)) {
      std::optional<uint32_t> owner = indexRecordNumber(b.key, existing->key, existing->data);
      if (!owner || *owner != r) noteDuplicate(b, r);
      continue;
    }
    b.store.insert(key, data);
    ++b.count;
    // The mark is the batch's lowest record, not the one just inserted. Inserts follow key order,
    // so until the batch is finished any record from there on may still lack its entry.
    if (b.inTableFile && b.state.control->modifiedPages() >= kCheckpointPages) checkpoint(b, first);
  }
}

// Indexes the data records from a starting record to the end of the table, batch by batch, and
// writes the counter last. Duplicates do not stop it: the first record to claim a value keeps it,
// the others are noted, and the error is returned once the rest is indexed.
uint16_t rebuildOne(TableState& state, const KeyInfo& key) {
  uint8_t owner = static_cast<uint8_t>(key.number);
  uint32_t start = 1;
  // Dynamic keys are reset and built from record 1. Others resume at their mark unless a full
  // rebuild is flagged, and mark 0 means that nothing is left to do.
  if (key.flags & kKeyDynamic) {
    resetDynamicKey(state, key);
  } else if (!(state.tableFlags & kFlagFullRebuild)) {
    start = readCounter(keyStore(state, key), state.tableNumber, owner).mark;
    if (start == 0) return kOk;
  }
  RecordStore& store = keyStore(state, key);
  Build b{state, key, store, &store == state.storage};
  // Changes to a deferred key only lower its mark, so entries from there on may be stale and must
  // go first. Other keys keep their entries, and storeBatch counts just what it adds, so their
  // stored count is carried on.
  if (key.flags & kKeyDeferred)
    dropEntriesFrom(b, start);
  else
    b.count = readCounter(store, state.tableNumber, owner).count;

  // The limit applies to records read, whether or not they yield an entry. Without the floor of 1,
  // a huge key length would give 0 and the outer loop would never advance.
  const size_t batchSize = std::max<size_t>(1, kBatchBytes / (state.description.keyValueLength(key) + 36));
  Bytes dataPrefix = kindPrefix(state.tableNumber, kKindDataRecord);
  Bytes at = dataRecordKey(state.tableNumber, start);
  std::optional<StoredRecord> rec = state.storage->findExact(at);
  // The record at start may have been deleted; the build then begins at the next one present.
  if (!rec) rec = state.storage->findNext(at);
  std::span<uint8_t> buffer = recordBuffer(state);
  const auto& filter = state.attachment->filter;
  while (rec && rec->key.compare(0, dataPrefix.size(), dataPrefix) == 0) {
    std::map<Bytes, std::pair<Bytes, uint32_t>> batch;
    // The checkpoint relies on data records arriving in record number order, which makes this
    // number the lowest of the batch.
    uint32_t first = dataRecordNumber(rec->key).value_or(start);
    for (size_t n = 0; n < batchSize && rec && rec->key.compare(0, dataPrefix.size(), dataPrefix) == 0;
         ++n) {
      uint32_t r = dataRecordNumber(rec->key).value_or(0);
      Bytes image = loadedImage(state, rec->data);
      // The table's record buffer is overwritten for each record and not restored, so afterwards
      // it holds the last record read.
      std::copy(image.begin(), image.end(), buffer.begin());
      std::optional<IndexRecord> entry =
          buildIndexRecord(state.description, key, state.tableNumber, image, r, state.oem());
      if (entry && (!filter || filter->matches(image))) {
        // A clash inside the batch keeps the earlier record's entry, as emplace does not
        // overwrite. Clashes with previous batches show up in storeBatch.
        if (!batch.emplace(entry->key, std::make_pair(entry->data, r)).second) noteDuplicate(b, r);
      }
      at = rec->key;
      rec = state.storage->findNext(at);
    }
    storeBatch(b, batch, first);
  }
  checkpoint(b, 0);
  return b.firstDuplicate != 0 ? uint16_t{kCreatesDuplicateKey} : uint16_t{kOk};
}

// Runs `body` on the table, opening it for the work when it is closed.
template <typename Body>
uint16_t withTableOpen(OperationContext& op, Body body) {
  bool opened = false;
  if (!(op.state.tableFlags & kFlagOpen)) {
    if (uint16_t rc = openTableSteps(op.state, kModeOpenDenyWrite, OpenForm::Plain)) return rc;
    opened = true;
  }
  op.state.control->enterExclusiveMode();
  // The table is closed even when the body fails, and the body's error takes precedence over one
  // from closing. A table that was already open stays open.
  uint16_t rc = body();
  if (opened) {
    uint16_t closed = closeTableSteps(op.state);
    if (rc == kOk) rc = closed;
  }
  return rc;
}

uint16_t rebuildStored(TableState& state) {
  uint16_t first = kOk;
  for (const KeyInfo& key : state.description.keys) {
    if (key.flags & kKeyDeferred) continue;
    uint16_t rc = rebuildOne(state, key);
    // A failing key does not stop the loop: the remaining keys are still rebuilt, and the first
    // error is the one returned.
    if (first == kOk) first = rc;
  }
  return first;
}

uint16_t rebuildKeys(OperationContext& op) {
  uint16_t rc = withTableOpen(op, [&] { return rebuildStored(op.state); });
  op.state.tableFlags &= ~kFlagFullRebuild;
  return rc;
}

uint16_t rebuildKeysAndCompact(OperationContext& op) {
  return withTableOpen(op, [&] {
    uint16_t rc = rebuildStored(op.state);
    // Runs inside the body, while the file is still open, and also after a rebuild that reported
    // duplicates.
    physicalFile(op.state).truncateToData();
    return rc;
  });
}

uint16_t rebuildKey(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  uint16_t rc = withTableOpen(op, [&] {
    // A key without components has nothing to index and counts as a success.
    return key->components.empty() ? uint16_t{kOk} : rebuildOne(op.state, *key);
  });
  op.state.tableFlags &= ~kFlagFullRebuild;
  return rc;
}

// "NAME, -AGE": fields by full name (without regard to case), "-" descending.
uint16_t parseComponents(const TableDescription& d, std::string_view text,
                         std::vector<KeyComponent>& out) {
  out.clear();
  size_t i = 0;
  while (i <= text.size()) {
    size_t comma = std::min(text.find(',', i), text.size());
    std::string_view item = text.substr(i, comma - i);
    i = comma + 1;
    item = base::trimAny(item, " \t");
    if (item.empty()) return kInvalidIndexString;
    bool descending = item.front() == '-';
    if (item.front() == '+' || item.front() == '-') item.remove_prefix(1);
    std::string wanted = upperCase(item);
    auto field = std::find_if(d.fields.begin(), d.fields.end(),
                              [&](const FieldInfo& f) { return upperCase(f.name) == wanted; });
    if (field == d.fields.end() || field->elements > 1) return kInvalidIndexString;
    out.push_back({static_cast<uint16_t>(field - d.fields.begin()), descending});
  }
  return out.empty() ? uint16_t{kInvalidIndexString} : uint16_t{kOk};
}

std::vector<FilterField> filterFields(const TableDescription& d) {
  std::vector<FilterField> fields;
  for (const FieldInfo& f : d.fields)
    fields.push_back({f.name, f.type, f.offset, f.size, f.decimalPlaces});
  return fields;
}

uint16_t buildIndex(OperationContext& op, bool filtered) {
  TableState& state = op.state;
  const KeyInfo* declared = keyArgument(op);
  if (declared == nullptr || !(declared->flags & kKeyDynamic) || op.texts.empty())
    return kInvalidIndexString;
  KeyInfo& key = state.description.keys[declared->number];
  std::vector<KeyComponent> components;
  if (uint16_t rc = parseComponents(state.description, op.texts[0], components)) return rc;
  // Components beyond the key limit would give index records storage cannot hold.
  KeyInfo given;
  given.components = components;
  if (state.description.keyValueLength(given) > kMaxKeyValueLength) return kInvalidRecordDeclaration;
  if (filtered) {
    FilterExpression filter;
    std::string error;
    if (op.texts.size() < 2 || !filter.compile(op.texts[1], filterFields(state.description), error))
      return kInvalidIndexString;
    state.attachment->filter = std::move(filter);
  }
  key.components = std::move(components);
  uint16_t rc = rebuildOne(state, key);
  state.attachment->filter.reset();
  state.tableFlags &= ~kFlagFullRebuild;
  return rc;
}

uint16_t buildDynamicIndex(OperationContext& op) { return buildIndex(op, false); }
uint16_t buildFilteredIndex(OperationContext& op) { return buildIndex(op, true); }

}  // namespace

void registerKeyBuilds(HandlerTable& t) {
  t[kRebuildKeys] = rebuildKeys;
  t[kRebuildKeysAndCompact] = rebuildKeysAndCompact;
  t[kRebuildKey] = rebuildKey;
  t[kBuildDynamicIndex] = buildDynamicIndex;
  t[kBuildFilteredIndex] = buildFilteredIndex;
}

}  // namespace quillet::tables
