// Reading in sequence: the sequence states set by the SET-type operations
// and moved by nextRecord, previousRecord and skipRecords.
//
// States: 0 after a fetch in record order, 1 after a fetch in key order,
// 2 record order from the start (end), 3 record order from a record number,
// 4 from a key value and then on in record order, 5 key order from the start
// (end), 6 key order from a value and record number, 7 key order from a
// value, 8 key order from a record number. The position is a key of the
// page storage: a data record key in record order, an index record key in
// key order. A deleted current record does not disturb the position, so a
// scan may delete as it goes.
#include "tables/error_codes.h"
#include "tables/index_key.h"
#include "tables/operation_registry.h"
#include "tables/record_fetch.h"
#include "tables/record_image.h"
#include "tables/table_attachment.h"
#include "tables/table_format.h"
#include "tables/table_locks.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

struct Candidate {
  StoredRecord record;
  bool isIndex = false;
};

const KeyInfo* sequenceKey(const TableState& s) {
  return s.sequenceKey >= 0 ? &s.description.keys[static_cast<size_t>(s.sequenceKey)] : nullptr;
}

class Finder {
 public:
  Finder(TableState& s, bool forward) : s_(s), forward_(forward) {}

  std::optional<Candidate> find() {
    const KeyInfo* key = sequenceKey(s_);
    RecordStore& data = *s_.storage;
    Bytes dataPrefix = kindPrefix(s_.tableNumber, kKindDataRecord);
    switch (s_.sequenceState) {
      case 0: return data_(step(data, s_.position, dataPrefix));
      case 2: return data_(edge(data, dataPrefix));
      case 3: {
        auto c = exactOrStep(data, s_.position, dataPrefix);
        if (!c) c = last(data, dataPrefix);
        return data_(c);
      }
      case 8: {
        if (auto c = data.findExact(s_.position)) return data_(c);
        return index_(last(keyStore(s_, *key), prefixOf(*key)));
      }
      default: break;
    }
    RecordStore& index = keyStore(s_, *key);
    Bytes prefix = prefixOf(*key);
    switch (s_.sequenceState) {
      case 1: return index_(step(index, s_.position, prefix));
      case 5: return index_(edge(index, prefix));
      case 6: return index_(exactOrStep(index, s_.position, prefix));
      default: {  // 4 and 7: the value, at or after (before) it
        Bytes position = s_.position;
        if ((key->flags & kKeyDuplicates) && position.size() >= kRecordNumberSize) {
          uint8_t fill = forward_ ? 0x00 : 0xFF;
          for (size_t i = position.size() - kRecordNumberSize; i < position.size(); ++i)
            position[i] = fill;
        }
        return index_(exactOrStep(index, position, prefix));
      }
    }
  }

 private:
  Bytes prefixOf(const KeyInfo& key) const {
    return kindPrefix(s_.tableNumber, static_cast<uint8_t>(key.number));
  }
  static std::optional<StoredRecord> within(std::optional<StoredRecord> r, const Bytes& prefix) {
    if (r && !hasPrefix(r->key, prefix)) r.reset();
    return r;
  }
  std::optional<StoredRecord> step(RecordStore& store, const Bytes& from, const Bytes& prefix) {
    return within(forward_ ? store.findNext(from) : store.findPrevious(from), prefix);
  }
  std::optional<StoredRecord> exactOrStep(RecordStore& store, const Bytes& at, const Bytes& prefix) {
    if (auto r = within(store.findExact(at), prefix)) return r;
    return step(store, at, prefix);
  }
  static std::optional<StoredRecord> last(RecordStore& store, const Bytes& prefix) {
    Bytes beyond = prefix;
    ++beyond.back();
    return within(store.findPrevious(beyond), prefix);
  }
  std::optional<StoredRecord> edge(RecordStore& store, const Bytes& prefix) {
    return forward_ ? within(store.findNext(prefix), prefix) : last(store, prefix);
  }
  static std::optional<Candidate> data_(std::optional<StoredRecord> r) {
    if (!r) return std::nullopt;
    return Candidate{std::move(*r), false};
  }
  static std::optional<Candidate> index_(std::optional<StoredRecord> r) {
    if (!r) return std::nullopt;
    return Candidate{std::move(*r), true};
  }

  TableState& s_;
  bool forward_;
};

uint32_t candidateNumber(const TableState& s, const Candidate& c) {
  std::optional<uint32_t> r = c.isIndex ? indexRecordNumber(*sequenceKey(s), c.record.key, c.record.data)
                                        : dataRecordNumber(c.record.key);
  return r.value_or(0);
}

// The position after `c` was passed; `image` is the record's image when
// the position must be built from it (state 8 reaching a data record).
void movePosition(TableState& s, const Candidate& c, std::span<const uint8_t> image) {
  uint32_t r = candidateNumber(s, c);
  if (s.sequenceState == 4) {
    s.position = dataRecordKey(s.tableNumber, r);
    s.sequenceKey = -1;
    s.sequenceState = 0;
    return;
  }
  if (s.sequenceState == 8 && !c.isIndex) {
    s.position = indexKeyFor(s, *sequenceKey(s), image, r);
    s.sequenceState = 1;
    return;
  }
  s.position = c.record.key;
  s.sequenceState = c.isIndex ? 1 : 0;
}

// Past the last (before the first) record of the sequence, once a fetch
// found nothing more: the way back then starts with the last record read
// going forward, and the way on still finds nothing.
void passEnd(TableState& s, bool forward) {
  if (s.sequenceState == 0) {
    s.position = dataRecordKey(s.tableNumber, forward ? 0xFFFFFFFF : 0);
  } else if (s.sequenceState == 1) {
    const KeyInfo& key = *sequenceKey(s);
    s.position = kindPrefix(s.tableNumber, static_cast<uint8_t>(key.number));
    if (forward) s.position.append(s.description.keyValueLength(key) + kRecordNumberSize + 1, 0xFF);
  }
}

uint16_t fetchNext(TableState& s, bool forward) {
  // State 4 goes on in record order even when it has to step over index
  // entries whose records are gone.
  bool thenRecordOrder = s.sequenceState == 4;
  for (;;) {
    std::optional<Candidate> c = Finder(s, forward).find();
    if (!c) {
      passEnd(s, forward);
      s.currentRecord = 0;  // a failed read leaves no current record
      return kRecordNotAvailable;
    }
    uint16_t rc = fetchRecord(s, c->record, c->isIndex ? sequenceKey(s) : nullptr);
    if (rc == kRecordNotFound && c->isIndex) {
      s.position = c->record.key;
      s.sequenceState = 1;
      continue;
    }
    if (rc != kOk) return rc;
    if (thenRecordOrder) s.sequenceState = 4;
    movePosition(s, *c, recordBuffer(s));
    return kOk;
  }
}

uint16_t nextRecord(OperationContext& op) {
  return readHolding(op.state, [&] { return fetchNext(op.state, true); });
}

uint16_t previousRecord(OperationContext& op) {
  return readHolding(op.state, [&] { return fetchNext(op.state, false); });
}

uint16_t skipRecords(OperationContext& op) {
  TableState& s = op.state;
  int32_t n = static_cast<int16_t>(op.args.numbers[0]);
  bool forward = n >= 0;
  for (int32_t i = 0; i < (forward ? n : -n); ++i) {
    std::optional<Candidate> c = Finder(s, forward).find();
    if (!c) break;
    Bytes image;
    if (!c->isIndex) image = loadedImage(s, c->record.data);
    movePosition(s, *c, image);
  }
  releaseHeldRecord(s);
  s.currentRecord = 0;
  return kOk;
}

uint16_t atEdge(OperationContext& op, bool forward) {
  op.value = Finder(op.state, forward).find() ? 0 : 1;
  return kOk;
}

uint16_t atBeginning(OperationContext& op) { return atEdge(op, false); }
uint16_t atEnd(OperationContext& op) { return atEdge(op, true); }

void setSequence(TableState& s, int key, uint8_t state, Bytes position) {
  s.sequenceKey = key;
  s.setKey = key;
  s.sequenceState = state;
  s.position = std::move(position);
}

uint32_t recordNumberArgument(const OperationContext& op) {
  return static_cast<uint32_t>(op.args.numbers[0]);
}

uint16_t setRecordOrder(OperationContext& op) {
  setSequence(op.state, -1, 2, {});
  return kOk;
}

uint16_t setRecordOrderFromPointer(OperationContext& op) {
  if (op.args.numbers[0] <= 0) return setRecordOrder(op);
  setSequence(op.state, -1, 3, dataRecordKey(op.state.tableNumber, recordNumberArgument(op)));
  return kOk;
}

uint16_t resetToPosition(OperationContext& op) {
  const std::string text = op.texts.empty() ? std::string() : op.texts[0];
  if (text.size() < kRecordNumberSize) return kRecordNotAvailable;
  uint32_t r = base::loadBe32(reinterpret_cast<const uint8_t*>(text.data()));
  setSequence(op.state, -1, 3, dataRecordKey(op.state.tableNumber, r));
  return kOk;
}

// The key orders: a key argument that names no key fails.
template <uint8_t State>
uint16_t setFromKey(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  TableState& s = op.state;
  Bytes position;
  if (State == 4 || State == 7) position = indexKeyFor(s, *key, recordBuffer(s), 0);
  if (State == 6) position = indexKeyFor(s, *key, recordBuffer(s), recordNumberArgument(op));
  setSequence(s, key->number, State, std::move(position));
  return kOk;
}

uint16_t setKeyOrderFromPointer(OperationContext& op) {
  if (op.args.numbers[0] <= 0) return setFromKey<5>(op);
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  setSequence(op.state, key->number, 8, dataRecordKey(op.state.tableNumber, recordNumberArgument(op)));
  return kOk;
}

uint16_t resetToKeyPosition(OperationContext& op) {
  const KeyInfo* key = keyArgument(op);
  if (key == nullptr) return kInvalidIndexString;
  const std::string text = op.texts.empty() ? std::string() : op.texts[0];
  if (text.size() < kRecordNumberSize) return kRecordNotAvailable;
  uint32_t r = base::loadBe32(reinterpret_cast<const uint8_t*>(text.data()));
  Bytes value(text.begin() + kRecordNumberSize, text.end());
  setSequence(op.state, key->number, 6, indexKeyFromValue(op.state, *key, value, r));
  return kOk;
}

}  // namespace

void registerSequenceOperations(HandlerTable& t) {
  t[kSetRecordOrder] = setRecordOrder;
  t[kSetRecordOrderFromKey] = setFromKey<4>;
  t[kSetRecordOrderFromPointer] = setRecordOrderFromPointer;
  t[kSetKeyOrder] = setFromKey<5>;
  t[kSetKeyOrderFromValue] = setFromKey<7>;
  t[kSetKeyOrderFromPointer] = setKeyOrderFromPointer;
  t[kSetKeyOrderFromValueAndPointer] = setFromKey<6>;
  t[kResetToPosition] = resetToPosition;
  t[kResetToKeyPosition] = resetToKeyPosition;
  t[kNextRecord] = nextRecord;
  t[kPreviousRecord] = previousRecord;
  t[kSkipRecords] = skipRecords;
  t[kAtBeginning] = atBeginning;
  t[kAtEnd] = atEnd;
}

}  // namespace quillet::tables
