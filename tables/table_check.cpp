#include "tables/table_check.h"

#include <map>

#include "storage/file_damage.h"
#include "tables/index_key.h"
#include "tables/key_maintenance.h"
#include "tables/record_image.h"
#include "tables/record_keys.h"
#include "tables/record_store.h"
#include "tables/table_format.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

class Checker {
 public:
  explicit Checker(const TableState& state) : s_(state), store_(*state.storage) {}

  void run() {
    std::map<uint32_t, Bytes> images = dataRecords();
    Counter data = readCounter(store_, s_.tableNumber, kKindDataRecord);
    if (data.count != images.size())
      problem("data counter says " + std::to_string(data.count) + " records, the file holds " +
              std::to_string(images.size()));
    for (const KeyInfo& key : s_.description.keys) checkKey(key, images);
  }

  std::vector<std::string> problems;

 private:
  void problem(std::string text) { problems.push_back(std::move(text)); }

  // Walks the records of one kind of the table.
  template <typename Visit>
  void walk(uint8_t kind, Visit visit) {
    // The bare prefix sorts before the longer keys that begin with it, so findNext from there
    // gives the first of them. Keys are sorted, so the first one without the prefix ends the walk.
    Bytes prefix = kindPrefix(s_.tableNumber, kind);
    Bytes at = prefix;
    while (auto rec = store_.findNext(at)) {
      if (rec->key.compare(0, prefix.size(), prefix) != 0) break;
      at = rec->key;
      visit(*rec);
    }
  }

  std::map<uint32_t, Bytes> dataRecords() {
    std::map<uint32_t, Bytes> images;
    walk(kKindDataRecord, [&](const StoredRecord& rec) {
      // A malformed record is reported but left out of the map, so it can also show up as a
      // counter difference and as a missing record for its index entries.
      std::optional<uint32_t> r = dataRecordNumber(rec.key);
      if (!r || rec.data.size() != s_.description.recordLength)
        problem("malformed data record");
      else
        images[*r] = loadedImage(s_, rec.data);
    });
    return images;
  }

  void checkKey(const KeyInfo& key, const std::map<uint32_t, Bytes>& images) {
    const std::string& name = key.label;
    uint32_t entries = 0;
    std::map<uint32_t, int> seen;
    walk(static_cast<uint8_t>(key.number), [&](const StoredRecord& rec) {
      ++entries;
      std::optional<uint32_t> r = indexRecordNumber(key, rec.key, rec.data);
      // An index record whose number cannot be read is treated like one that names a missing
      // record, and is reported as record 0.
      auto image = r ? images.find(*r) : images.end();
      if (image == images.end()) {
        problem(name + ": index record for missing record " + std::to_string(r.value_or(0)));
        return;
      }
      // No expected record means that this key should have no entry for the data record, so
      // finding one is a mismatch too.
      auto expected = buildIndexRecord(s_.description, key, s_.tableNumber, image->second, *r, s_.oem());
      if (!expected || expected->key != rec.key || expected->data != rec.data)
        problem(name + ": index record of record " + std::to_string(*r) + " does not match it");
      // Counted even after a mismatch: if record 7 has one entry with a wrong key, seen[7] is 1
      // and the loop below does not report it again.
      ++seen[*r];
    });
    for (const auto& [r, image] : images) {
      auto expected = buildIndexRecord(s_.description, key, s_.tableNumber, image, r, s_.oem());
      // seen[r] gives 0 for a record that the walk never met, so a missing entry is reported as 0
      // and a doubled one as 2. Records for which the key expects no entry are passed over.
      if (expected && seen[r] != 1)
        problem(name + ": record " + std::to_string(r) + " has " + std::to_string(seen[r]) +
                " index records");
    }
    Counter c = readCounter(store_, s_.tableNumber, static_cast<uint8_t>(key.number));
    // entries includes mismatched and dangling index records, since the counter is compared with
    // what is stored, not with what should be.
    if (c.count != entries)
      problem(name + ": counter says " + std::to_string(c.count) + " entries, the file holds " +
              std::to_string(entries));
    if (c.mark != 0) problem(name + ": not up to date from record " + std::to_string(c.mark));
  }

  const TableState& s_;
  RecordStore& store_;
};

}  // namespace

std::vector<std::string> checkTable(const TableDeclaration& table) {
  const TableState* state = findTableState(table);
  if (state == nullptr || !state->isOpen() || state->storage == nullptr) return {"table not open"};
  Checker checker(*state);
  try {
    storage::DamageGuard guard;
    checker.run();
  } catch (const storage::DamageFound& damage) {
    checker.problems.push_back(storage::damageText(damage.code));
  }
  return std::move(checker.problems);
}

}  // namespace quillet::tables
