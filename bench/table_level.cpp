/*
 * Times the same generated cards in our card file and in SQLite under both journal modes, through
 * the common CardStore calls. runTableLevel() makes the cards and one shuffled copy, hands
 * measure() a new store for each measurement and prints the medians. In measure() the order
 * matters: the first add fills the store for the reads and the scan, and the saves follow because
 * they add rows in TableStore. The shuffled add then gets a folder and store contents of its own.
 * TableStore passes cards through the one record buffer of its CardFile.
 */
#include "bench/table_level.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "base/fixed_text.h"
#include "bench/card_store.h"
#include "bench/child_run.h"
#include "bench/figure_rows.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "cards/records.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

namespace {

// N cards with distinct created stamps and a few filled fields.
std::vector<cards::CardRecord> makeCards(std::size_t n) {
  std::vector<cards::CardRecord> cards(n);
  for (std::size_t i = 0; i < n; ++i) {
    cards::CardRecord& c = cards[i];
    cards::ClearRecord(c);
    // The two parts together identify i and rise with it: card 1234 gets date 80001 and time
    // 23401.
    c.setCreated({static_cast<int32_t>(80000 + i / 1000), static_cast<int32_t>(1 + (i % 1000) * 100)});
    c.setChanged(c.created());
    base::assignFixed(c.LASTNAME, "Lastname " + std::to_string(i % 997));
    base::assignFixed(c.FIRSTNAME, "First " + std::to_string(i % 89));
    base::assignFixed(c.COMPANY, i % 3 ? "" : "Company " + std::to_string(i % 101));
    base::assignFixed(c.PHONES, "Home: (555) 010-" + std::to_string(1000 + i % 9000));
    base::assignFixed(c.CONTENTS, std::to_string(i % 200) + " Main Street");
    // Multiples of 6 are also multiples of 3, so a card with this flag has a company: card 6 has
    // both, card 3 only the company.
    c.LISTBYCOMPANY = i % 6 == 0;
    cards::BuildListKeys(c);
  }
  return cards;
}

// The card file through the table layer, as the program uses it.
class TableStore : public CardStore {
 public:
  std::string name() const override { return "tables"; }
  bool create(const std::string& dir) override {
    path_ = dir + "/cards.qlt";
    file_.emplace(path_);
    tables::fileBackend().setTransactionFile(dir + "/bench.tcf");
    return run(tables::kCreateTable) && run(tables::kOpenTable, tables::kModeOpenDenyWrite);
  }
  bool addAll(const std::vector<cards::CardRecord>& cards) override {
    if (!begin()) return false;
    for (const cards::CardRecord& c : cards) {
      file_->record() = c;
      if (!run(tables::kAddRecord)) return false;
    }
    return commit();
  }
  bool readEach(const std::vector<cards::CardRecord>& cards, std::size_t& found) override {
    for (const cards::CardRecord& c : cards) {
      cards::CardRecord& record = file_->record();
      // The buffer carries the key into the lookup: the created stamp plus DELETED 0, which picks
      // the live version of a card. A failed lookup ends the whole pass instead of counting as a
      // miss.
      record.setCreated(c.created());
      record.DELETED = 0;
      if (!run(tables::kGetByKey)) return false;
      found += record.created() == c.created();
    }
    return true;
  }
  bool scan(std::size_t& seen) override {
    if (!file_->walk([&](bool) { ++seen; }).ok()) return fail("scan");
    return true;
  }
  // Keeps the old version: the live record is fetched, flagged as deleted and put back, then the
  // same buffer is added as a new record with DELETED 0 and the new changed stamp. The created
  // stamp stays, so the next lookup finds the new version. A card saved twice leaves two flagged
  // records and one live one. All steps share one transaction.
  bool save(const cards::CardRecord& card, cards::Stamp changed) override {
    if (!begin()) return false;
    cards::CardRecord& record = file_->record();
    record.setCreated(card.created());
    record.DELETED = 0;
    if (!run(tables::kGetByKey)) return false;
    record.DELETED = 1;
    if (!run(tables::kPutRecord)) return false;
    record.DELETED = 0;
    record.setChanged(changed);
    if (!run(tables::kAddRecord)) return false;
    return commit();
  }
  std::uint64_t diskBytes() const override {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path_, error);
    return error ? 0 : size;
  }
  // Needs an earlier create(), which sets file_.
  void close() override { file_->release(); }

 private:
  bool run(uint16_t code, int32_t number = 0) {
    return file_->run(code, number).ok() || fail(tables::errorText());
  }
  bool begin() { return file_->begin().ok() || fail("begin: " + tables::errorText()); }
  bool commit() { return file_->commit().ok() || fail("commit: " + tables::errorText()); }

  std::string path_;
  std::optional<cards::CardFile> file_;
};

// Ties a workload timed by m.run() to its row in printWorkload(), so both must use the same name.
enum Field { kAdd, kAddShuffled, kReadRandom, kReadInOrder, kScan, kSave };

Measurement measure(CardStore& store, const TableLevelOptions& o, const std::vector<cards::CardRecord>& cards,
                    const std::vector<cards::CardRecord>& shuffled) {
  Measurement m;
  std::string folder = freshFolder(o.dir, ("quillet-table-bench-" + store.name()).c_str());
  bool ok = store.create(folder);
  std::size_t found = 0, foundInOrder = 0, seen = 0;
  m.run(kAdd, ok, [&] { return store.addAll(cards); });
  m.run(kReadRandom, ok, [&] { return store.readEach(shuffled, found); });
  m.run(kReadInOrder, ok, [&] { return store.readEach(cards, foundInOrder); });
  m.run(kScan, ok, [&] { return store.scan(seen); });
  // The counter runs on for the whole process, so only the difference belongs to the saves.
  const std::uint64_t syncsBefore = syncCalls();
  m.run(kSave, ok, [&] {
    // The stride spreads the saves over the file: cards 0, 7919, 15838 and so on, and with 100,000
    // cards i = 13 wraps round to 2947. As 7919 is prime, no card repeats within the default 1000
    // saves. The changed time i + 1 differs for each save.
    for (std::size_t i = 0; i < o.saves; ++i)
      if (!store.save(cards[(i * 7919) % cards.size()], {90000, static_cast<int32_t>(i + 1)})) return false;
    return true;
  });
  m.syncs = static_cast<double>(syncCalls() - syncsBefore);
  m.commits = static_cast<double>(o.saves);
  // Read after the saves, so their extra records count, and before the folder is removed.
  m.diskBytes = ok ? store.diskBytes() : 0;
  store.close();
  std::filesystem::remove_all(folder);
  // The reads and the scan ran before the saves, so all three counts must equal the number of
  // cards; a store that loses some fails even if its calls succeeded.
  if (ok && (found != cards.size() || foundInOrder != cards.size() || seen != cards.size())) {
    m.fail("found " + std::to_string(found) + " and " + std::to_string(foundInOrder) + ", scanned " +
           std::to_string(seen));
    return m;
  }
  // The same cards again into a fresh store, their created stamps shuffled.
  folder = freshFolder(o.dir, ("quillet-table-bench-" + store.name() + "-shuffled").c_str());
  ok = ok && store.create(folder);
  m.run(kAddShuffled, ok, [&] { return store.addAll(shuffled); });
  store.close();
  std::filesystem::remove_all(folder);
  m.ok = ok;
  if (!ok) m.fail(store.error());
  return m;
}

}  // namespace

int runTableLevel(const TableLevelOptions& o) {
  std::vector<cards::CardRecord> cards = makeCards(o.cards);
  std::vector<cards::CardRecord> shuffled = cards;
  // The fixed seed and single shuffle give every store and round the same order.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  auto makeStore = [](std::size_t i) -> std::unique_ptr<CardStore> {
    if (i == 0) return std::make_unique<TableStore>();
    return makeSqliteCardStore(i == 1 ? Journal::Rollback : Journal::Wal);
  };
  constexpr std::size_t kStores = 3;
  std::vector<std::string> names;
  // These stores are made only to ask their names, in the same index order that the measurements
  // use.
  for (std::size_t i = 0; i < kStores; ++i) names.push_back(makeStore(i)->name());
  std::optional<std::vector<Measurement>> medians = interleavedMedians(
      names, o.rounds, [&](std::size_t i) { return measure(*makeStore(i), o, cards, shuffled); });
  if (!medians) return 1;
  const FigureTable t{names, *medians, 34};
  std::printf("\ntable level: %zu cards of 813 bytes through tableOperation, %zu durable saves; SQLite stores\n"
              "the texts without their trailing blanks; medians of %zu interleaved rounds, each time with\n"
              "the peak memory of its workload; the last column is ours against the best peer, named\n",
              o.cards, o.saves, o.rounds);
  printHeading(t);
  printWorkload(t, "add all, created stamps ascending", kAdd, 1, "s");
  printWorkload(t, "add all, created stamps shuffled", kAddShuffled, 1, "s");
  printWorkload(t, "read each by key, random order", kReadRandom, 1, "s");
  printWorkload(t, "read each by key, insertion order", kReadInOrder, 1, "s");
  printWorkload(t, "scan in record order", kScan, 1, "s");
  // Turns the total seconds into milliseconds for one save: 2 s over 1000 saves prints as 2 ms.
  printWorkload(t, "save (rewrite + add), each", kSave, 1000.0 / static_cast<double>(o.saves), "ms");
  printRow(t, "syncs per save", [](const Measurement& m) { return m.syncs; }, "", false);
  printRow(t, "peak memory, whole run", megabytes(&Measurement::peakBytes), "MB");
  printRow(t, "file size", [](const Measurement& m) { return static_cast<double>(m.diskBytes) / (1 << 20); }, "MB");
  return 0;
}

}  // namespace quillet::bench
