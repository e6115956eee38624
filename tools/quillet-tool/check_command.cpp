// quillet-tool check FILE: the card file's definition against the card
// declaration, the counters against the records, every index record against
// its data record and back, then the engine's own check of the file.
#include <cstdio>
#include <map>

#include "storage/disk_file.h"
#include "storage/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree_check.h"
#include "tables/error_state.h"
#include "tables/index_key.h"
#include "tables/key_maintenance.h"
#include "tables/operation_codes.h"
#include "tables/record_image.h"
#include "tables/record_store.h"
#include "tables/table_format.h"
#include "tables/table_state.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

using tables::Bytes;

class Checker {
 public:
  explicit Checker(tables::TableState& state) : s_(state), store_(*state.storage) {}

  void run() {
    std::map<uint32_t, Bytes> images = dataRecords();
    tables::Counter data = tables::readCounter(store_, s_.tableNumber, tables::kKindDataRecord);
    if (data.count != images.size())
      problem("data counter says " + std::to_string(data.count) + " records, the file holds " +
              std::to_string(images.size()));
    for (const tables::KeyInfo& key : s_.description.keys) checkKey(key, images);
  }

  int problems = 0;

 private:
  void problem(const std::string& text) {
    std::printf("%s\n", text.c_str());
    ++problems;
  }

  // Walks the records of one kind of the table.
  template <typename Visit>
  void walk(uint8_t kind, Visit visit) {
    Bytes prefix = tables::kindPrefix(s_.tableNumber, kind);
    Bytes at = prefix;
    while (auto rec = store_.findNext(at)) {
      if (rec->key.compare(0, prefix.size(), prefix) != 0) break;
      at = rec->key;
      visit(*rec);
    }
  }

  std::map<uint32_t, Bytes> dataRecords() {
    std::map<uint32_t, Bytes> images;
    walk(tables::kKindDataRecord, [&](const tables::StoredRecord& rec) {
      std::optional<uint32_t> r = tables::dataRecordNumber(rec.key);
      if (!r || rec.data.size() != s_.description.recordLength)
        problem("malformed data record");
      else
        images[*r] = tables::loadedImage(s_, rec.data);
    });
    return images;
  }

  void checkKey(const tables::KeyInfo& key, const std::map<uint32_t, Bytes>& images) {
    std::string name = key.label;
    uint32_t entries = 0;
    std::map<uint32_t, int> seen;
    walk(static_cast<uint8_t>(key.number), [&](const tables::StoredRecord& rec) {
      ++entries;
      std::optional<uint32_t> r = tables::indexRecordNumber(key, rec.key, rec.data);
      auto image = r ? images.find(*r) : images.end();
      if (image == images.end()) {
        problem(name + ": index record for missing record " + std::to_string(r.value_or(0)));
        return;
      }
      auto expected = tables::buildIndexRecord(s_.description, key, s_.tableNumber, image->second,
                                               *r, s_.oem());
      if (!expected || expected->key != rec.key || expected->data != rec.data)
        problem(name + ": index record of record " + std::to_string(*r) + " does not match it");
      ++seen[*r];
    });
    for (const auto& [r, image] : images) {
      auto expected =
          tables::buildIndexRecord(s_.description, key, s_.tableNumber, image, r, s_.oem());
      if (expected && seen[r] != 1)
        problem(name + ": record " + std::to_string(r) + " has " + std::to_string(seen[r]) +
                " index records");
    }
    tables::Counter c = tables::readCounter(store_, s_.tableNumber, static_cast<uint8_t>(key.number));
    if (c.count != entries)
      problem(name + ": counter says " + std::to_string(c.count) + " entries, the file holds " +
              std::to_string(entries));
    if (c.mark != 0) problem(name + ": not up to date from record " + std::to_string(c.mark));
  }

  tables::TableState& s_;
  tables::RecordStore& store_;
};

// The engine's check of the whole file, on an open of its own.
int engineCheck(const std::string& path) {
  storage::StorageFile file;
  storage::initStorageFile(file);
  if (int rc = storage::openStorageFile(file, path.c_str(), "", 0x40)) {
    std::printf("cannot open the file for its check: %d\n", rc);
    return 1;
  }
  std::string fault = storage::headerIsSound(file.header) ? "" : "header: not sound";
  if (fault.empty()) fault = storage::checkRecordTree(file);
  storage::closeStorageFile(file);
  if (fault.empty()) return 0;
  std::printf("%s\n", fault.c_str());
  return 1;
}

}  // namespace

int checkCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: quillet-tool check FILE\n", stderr);
    return 2;
  }
  CardFile file(args[0]);
  if (!file.run(tables::kOpenTable, "Can't Open File", 0x40)) return 1;
  tables::TableState* state = tables::findTableState(file.declaration);
  Checker checker(*state);
  checker.run();
  std::string path = state->fileName;
  file.run(tables::kCloseTable, "Can't Close File");
  int problems = checker.problems + engineCheck(path);
  return problems == 0 ? 0 : 1;
}

}  // namespace quillet::tool
