/*
 * Writes, reads and compares a table description through one walk, so the order of items is set in
 * a single place. walkDefinition passes each item to DefinitionWalk, whose mode decides whether
 * the bytes go out through put, come in through get into the description, or come in and are
 * checked against it. Errors and structural differences are kept as flags in the walk, and the
 * loops look at stopped() to end early. The bytes move in numbered blocks, which
 * StoredDefinitionBlocks keeps in a RecordStore.
 */
#include "tables/definition_stream.h"

#include <optional>
#include <string>

#include "tables/char_settings.h"
#include "tables/error_codes.h"
#include "tables/record_store.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {

namespace {

enum class Mode { Write, Read, Compare };
enum class Item { Structural, Cosmetic };

// Bounds on what a stored stream may claim; real definitions are far smaller.
constexpr size_t kMaxStoredText = 4096;
constexpr size_t kMaxStoredFields = kMaxDeclaredRecordLength;
constexpr size_t kMaxStoredComponents = 4096;

class DefinitionWalk {
 public:
  DefinitionWalk(Mode mode, DefinitionBlocks& blocks) : mode_(mode), blocks_(blocks) {}

  // A cosmetic difference does not stop the walk, because a structural one may still follow and
  // outranks it.
  bool stopped() const { return structural_ || failed_ != kOk; }
  bool structural() const { return structural_; }
  bool cosmetic() const { return cosmetic_; }
  uint16_t failed() const { return failed_; }
  void fail() { failed_ = kInvalidRecordDeclaration; }
  Mode mode() const { return mode_; }

  void u8(uint8_t& value, Item item) {
    uint8_t b[1] = {value};
    transfer(b, 1);
    note(b[0], value, item);
  }

  void u16(uint16_t& value, Item item) {
    uint8_t b[2];
    base::storeLe16(b, value);
    transfer(b, 2);
    note(base::loadLe16(b), value, item);
  }

  // A key's flags: when the description has 0x10, the stored byte may
  // differ in that bit alone.
  void keyFlags(uint8_t& value) {
    uint8_t stored = value;
    if (mode_ == Mode::Write) return put(&value, 1);
    get(&stored, 1);
    if (mode_ == Mode::Read) {
      value = stored;
    } else {
      // The leniency works one way: with 0x10 in the description, 0x12 matches a stored 0x02
      // because the mask is 0xEF, but 0x02 in the description against a stored 0x12 is structural.
      uint8_t mask = (value & kKeyLooseFlag10) ? uint8_t(~kKeyLooseFlag10) : uint8_t(0xFF);
      if ((stored & mask) != (value & mask)) structural_ = true;
    }
  }

  void text(std::optional<std::string>& value) {
    if (mode_ == Mode::Write) {
      Bytes out;
      if (!value) {
        out = {0, 1};
      } else if (value->empty()) {
        out = {0, 0};
      } else {
        out.assign(value->begin(), value->end());
        out.push_back(0);
      }
      return put(out.data(), out.size());
    }
    std::optional<std::string> stored = readText();
    if (stopped()) return;
    if (mode_ == Mode::Read) {
      value = std::move(stored);
    } else if (stored.has_value() != value.has_value() ||
               (stored && collatingCompare(*stored, *value) != 0)) {
      // Absent and empty count as different here, while texts whose bytes have equal sort weights
      // count as the same.
      cosmetic_ = true;
    }
  }

  void text(std::string& value) {
    std::optional<std::string> v = value;
    text(v);
    if (mode_ == Mode::Read) value = v.value_or(std::string());
  }

  uint16_t finish() {
    // A block that filled exactly was already stored by put, so only a partly filled one is left:
    // 1,000 bytes give a block of 512 and a last one of 488, while 1,024 give two and nothing
    // remains here.
    if (mode_ == Mode::Write && failed_ == kOk && !block_.empty())
      failed_ = blocks_.storeBlock(blockNumber_, block_);
    return failed_;
  }

 private:
  template <typename T>
  void note(T stored, T& value, Item item) {
    if (mode_ == Mode::Read) {
      value = stored;
    } else if (mode_ == Mode::Compare && stored != value) {
      (item == Item::Structural ? structural_ : cosmetic_) = true;
    }
  }

  void transfer(uint8_t* b, size_t n) { mode_ == Mode::Write ? put(b, n) : get(b, n); }

  void put(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n && failed_ == kOk; ++i) {
      block_.push_back(b[i]);
      if (block_.size() == kDefinitionBlockSize) {
        failed_ = blocks_.storeBlock(blockNumber_, block_);
        // After block 0xFFFF the number would wrap to 0 and later bytes would replace the first
        // block, so filling that last number ends the walk with an error.
        if (blockNumber_ == 0xFFFF) failed_ = kInvalidRecordDeclaration;
        ++blockNumber_;
        block_.clear();
      }
    }
  }

  // Reads bytes across blocks; a block that is not stored, and the unused
  // rest of a short one, read as zeros.
  void get(uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (!loaded_ || position_ == kDefinitionBlockSize) {
        if (loaded_) {
          if (blockNumber_ == 0xFFFF) {
            failed_ = kInvalidRecordDeclaration;
            b[i] = 0;
            continue;
          }
          ++blockNumber_;
        }
        block_ = blocks_.loadBlock(blockNumber_);
        block_.resize(kDefinitionBlockSize, 0);
        position_ = 0;
        loaded_ = true;
      }
      b[i] = block_[position_++];
    }
  }

  std::optional<std::string> readText() {
    std::string s;
    for (;;) {
      uint8_t c = 0;
      get(&c, 1);
      if (failed_ != kOk) return s;
      if (c == 0) break;
      // A text of exactly kMaxStoredText bytes is accepted; one more non-zero byte is refused,
      // which bounds the memory a text without an end can take.
      if (s.size() == kMaxStoredText) {
        failed_ = kInvalidRecordDeclaration;
        return s;
      }
      s.push_back(static_cast<char>(c));
    }
    // The first zero ends a text that has bytes; only after an immediate zero does a second byte
    // follow, 1 for absent, and it must be consumed to keep later items aligned.
    if (!s.empty()) return s;
    uint8_t marker = 0;
    get(&marker, 1);
    if (marker == 1) return std::nullopt;
    return s;
  }

  Mode mode_;
  DefinitionBlocks& blocks_;
  Bytes block_;
  uint16_t blockNumber_ = 0;
  size_t position_ = 0;
  bool loaded_ = false;
  bool structural_ = false;
  bool cosmetic_ = false;
  uint16_t failed_ = kOk;
};

// Counts come from the description, or from the stream when reading; a
// count read beyond `limit` is refused before anything is allocated for it.
template <typename List>
void count(DefinitionWalk& walk, List& list, size_t limit) {
  // In compare mode a different count is structural, which stops the walk before the lists are
  // paired with stream items that do not line up.
  uint16_t n = static_cast<uint16_t>(list.size());
  walk.u16(n, Item::Structural);
  if (walk.mode() != Mode::Read || walk.stopped()) return;
  if (n > limit)
    walk.fail();
  else
    list.resize(n);
}

void walkField(DefinitionWalk& walk, FieldInfo& f) {
  walk.u8(f.type, Item::Structural);
  walk.u16(f.offset, Item::Structural);
  walk.text(f.name);
  walk.u16(f.elements, Item::Structural);
  walk.u16(f.size, Item::Structural);
  walk.u16(f.overlay, Item::Structural);
  walk.u16(f.number, Item::Structural);
  // The type goes first because it decides which items follow; when reading, f.type already holds
  // the stored type here.
  if (isTextType(f.type)) {
    walk.u16(f.textLength, Item::Cosmetic);
    walk.text(f.picture);
  } else if (isDecimalType(f.type)) {
    walk.u8(f.decimalSize, Item::Cosmetic);
    walk.u8(f.decimalPlaces, Item::Cosmetic);
  }
}

void walkMemo(DefinitionWalk& walk, MemoInfo& m) {
  walk.text(m.externalName);
  walk.text(m.label);
  walk.u16(m.size, Item::Cosmetic);
  walk.u16(m.flags, Item::Cosmetic);
}

void walkKey(DefinitionWalk& walk, KeyInfo& k) {
  walk.text(k.externalName);
  walk.text(k.label);
  walk.keyFlags(k.flags);
  count(walk, k.components, kMaxStoredComponents);
  for (KeyComponent& c : k.components) {
    if (walk.stopped()) return;
    walk.u16(c.field, Item::Structural);
    uint16_t descending = c.descending ? 1 : 0;
    walk.u16(descending, Item::Structural);
    if (walk.mode() == Mode::Read) c.descending = descending != 0;
  }
}

// The one walk over every item, in stream order. The description is only
// changed in read mode.
uint16_t walkDefinition(DefinitionWalk& walk, TableDescription& d) {
  uint16_t version = d.definitionVersion();
  walk.u16(version, Item::Structural);
  walk.u16(d.recordLength, Item::Structural);
  count(walk, d.fields, kMaxStoredFields);
  count(walk, d.memos, kMaxMemos);
  count(walk, d.keys, kMaxKeys);
  for (FieldInfo& f : d.fields) {
    if (walk.stopped()) break;
    walkField(walk, f);
  }
  for (MemoInfo& m : d.memos) {
    if (walk.stopped()) break;
    walkMemo(walk, m);
  }
  for (size_t i = 0; i < d.keys.size() && !walk.stopped(); ++i) {
    walkKey(walk, d.keys[i]);
    // The stream holds no key number; a key's position in it gives the number, from 0.
    if (walk.mode() == Mode::Read) d.keys[i].number = static_cast<uint16_t>(i);
  }
  // Here version holds the number from the stream, and it must equal what definitionVersion()
  // gives for the description just filled in.
  if (walk.mode() == Mode::Read && version != d.definitionVersion()) return kInvalidRecordDeclaration;
  return walk.finish();
}

// A description read from a file must be usable: components name fields,
// fields lie inside the record.
bool consistent(const TableDescription& d) {
  if (d.recordLength > kMaxDeclaredRecordLength || d.keys.size() > kMaxKeys || d.memos.size() > kMaxMemos)
    return false;
  // A field may end exactly at the record's end: offset 8 and size 4 fit a record length of 12 but
  // not 11.
  for (const FieldInfo& f : d.fields)
    if (f.offset + size_t{f.size} > d.recordLength) return false;
  for (const KeyInfo& k : d.keys)
    for (const KeyComponent& c : k.components)
      if (c.field >= d.fields.size()) return false;
  for (const MemoInfo& m : d.memos)
    if (m.size > kMaxMemoSize) return false;
  return true;
}

}  // namespace

uint16_t writeDefinition(const TableDescription& description, DefinitionBlocks& blocks) {
  DefinitionWalk walk(Mode::Write, blocks);
  // The walk changes the description in read mode only.
  return walkDefinition(walk, const_cast<TableDescription&>(description));
}

uint16_t readDefinition(DefinitionBlocks& blocks, TableDescription& out) {
  out = TableDescription{};
  DefinitionWalk walk(Mode::Read, blocks);
  uint16_t rc = walkDefinition(walk, out);
  if (rc == kOk && !consistent(out)) rc = kInvalidRecordDeclaration;
  if (rc != kOk) {
    // The walk may have filled part of the description before failing, so the caller gets an empty
    // one.
    out = TableDescription{};
    return rc;
  }
  // Memo buffers are not in the stream; they are made here, after consistent() has bounded each
  // size.
  for (MemoInfo& m : out.memos) m.buffer.assign(m.size, ' ');
  return kOk;
}

DefinitionMatch compareDefinition(const TableDescription& description, DefinitionBlocks& blocks) {
  DefinitionWalk walk(Mode::Compare, blocks);
  walkDefinition(walk, const_cast<TableDescription&>(description));
  // The walk's return value is not needed, as the flags carry the result; a failed read counts as
  // structural.
  if (walk.structural() || walk.failed() != kOk) return DefinitionMatch::Structural;
  return walk.cosmetic() ? DefinitionMatch::Cosmetic : DefinitionMatch::Same;
}

uint16_t StoredDefinitionBlocks::storeBlock(uint16_t number, const Bytes& data) {
  Bytes key = definitionBlockKey(table_, number);
  store_.erase(key);
  store_.insert(key, data);
  return kOk;
}

Bytes StoredDefinitionBlocks::loadBlock(uint16_t number) {
  std::optional<StoredRecord> block = store_.findExact(definitionBlockKey(table_, number));
  if (!block) return {};
  // More than a block's bytes cannot come from the writer; ignore the excess.
  if (block->data.size() > kDefinitionBlockSize) block->data.resize(kDefinitionBlockSize);
  return block->data;
}

}  // namespace quillet::tables
