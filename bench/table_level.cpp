#include "bench/table_level.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "cards/card_declarations.h"
#include "cards/records.h"
#include "bench/card_store.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"
#include "ui/fixed_text.h"

namespace quillet::bench {

namespace {

// N cards with distinct created stamps and a few filled fields.
std::vector<cards::CardRecord> makeCards(std::size_t n) {
  std::vector<cards::CardRecord> cards(n);
  for (std::size_t i = 0; i < n; ++i) {
    cards::CardRecord& c = cards[i];
    cards::ClearRecord(c);
    c.setCreated({static_cast<int32_t>(80000 + i / 1000), static_cast<int32_t>(1 + (i % 1000) * 100)});
    c.setChanged(c.created());
    ui::assignFixed(c.LASTNAME, "Lastname " + std::to_string(i % 997));
    ui::assignFixed(c.FIRSTNAME, "First " + std::to_string(i % 89));
    ui::assignFixed(c.COMPANY, i % 3 ? "" : "Company " + std::to_string(i % 101));
    ui::assignFixed(c.PHONES, "Home: (555) 010-" + std::to_string(1000 + i % 9000));
    ui::assignFixed(c.CONTENTS, std::to_string(i % 200) + " Main Street");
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
    name_.assign(4096, ' ');
    name_.replace(0, path_.size(), path_);
    decl_ = cards::CardFileDeclaration(name_, record_);
    tables::fileBackend().setTransactionFile(dir + "/bench.tcf");
    return run(tables::kCreateTable) && run(tables::kOpenTable, 0x22);
  }
  bool addAll(const std::vector<cards::CardRecord>& cards) override {
    if (!begin()) return false;
    for (const cards::CardRecord& c : cards) {
      record_ = c;
      if (!run(tables::kAddRecord)) return false;
    }
    return commit();
  }
  bool readEach(const std::vector<cards::CardRecord>& cards, std::size_t& found) override {
    for (const cards::CardRecord& c : cards) {
      record_.setCreated(c.created());
      record_.DELETED = 0;
      if (!run(tables::kGetByKey, 0, 0)) return false;
      found += record_.created() == c.created();
    }
    return true;
  }
  bool scan(std::size_t& seen) override {
    if (!run(tables::kSetRecordOrder)) return false;
    while (true) {
      tables::tableOperation(tables::kNextRecord, decl_);
      if (tables::errorCode() == 33) return true;
      if (tables::errorCode() != 0) return fail("scan");
      ++seen;
    }
  }
  bool save(const cards::CardRecord& card, cards::Stamp changed) override {
    if (!begin()) return false;
    record_.setCreated(card.created());
    record_.DELETED = 0;
    if (!run(tables::kGetByKey, 0, 0)) return false;
    record_.DELETED = 1;
    if (!run(tables::kPutRecord)) return false;
    record_.DELETED = 0;
    record_.setChanged(changed);
    if (!run(tables::kAddRecord)) return false;
    return commit();
  }
  std::uint64_t diskBytes() const override { return std::filesystem::file_size(path_); }
  void close() override { tables::tableOperation(tables::kCloseTable, decl_); }

 private:
  bool run(uint16_t code, int32_t number = 0, int key = -1) {
    tables::OperationArgs args;
    args.key = key;
    args.numbers[0] = number;
    tables::tableOperation(code, decl_, args);
    return tables::errorCode() == 0 || fail(tables::errorText());
  }
  bool begin() {
    tables::TableDeclaration* list[] = {&decl_};
    tables::beginTransaction(1, list);
    return tables::errorCode() == 0 || fail("begin: " + tables::errorText());
  }
  bool commit() {
    tables::commitTransactions();
    return tables::errorCode() == 0 || fail("commit: " + tables::errorText());
  }

  std::string path_, name_;
  cards::CardRecord record_{};
  tables::TableDeclaration decl_;
};

struct Figures {
  std::string name;
  double add = 0, read = 0, scan = 0, save = 0;
  std::uint64_t bytes = 0;
};

double timed(const std::function<bool()>& work, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  ok = ok && work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool measure(CardStore& store, const TableLevelOptions& o, const std::vector<cards::CardRecord>& cards,
             Figures& f) {
  f.name = store.name();
  std::string folder = o.dir + "/quillet-table-bench-" + f.name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  bool ok = store.create(folder);
  std::size_t found = 0, seen = 0;
  f.add = timed([&] { return store.addAll(cards); }, ok);
  f.read = timed([&] { return store.readEach(cards, found); }, ok);
  f.scan = timed([&] { return store.scan(seen); }, ok);
  f.save = timed([&] {
    for (std::size_t i = 0; i < o.saves; ++i)
      if (!store.save(cards[(i * 7919) % cards.size()], {90000, static_cast<int32_t>(i + 1)})) return false;
    return true;
  }, ok);
  if (ok && (found != cards.size() || seen != cards.size()))
    ok = store.fail("found " + std::to_string(found) + ", scanned " + std::to_string(seen));
  f.bytes = ok ? store.diskBytes() : 0;
  store.close();
  std::filesystem::remove_all(folder);
  if (!ok) std::fprintf(stderr, "%s failed: %s\n", f.name.c_str(), store.error().c_str());
  return ok;
}

void row(const char* label, const Figures& a, const Figures& b, double Figures::*field, const char* unit,
         double scale) {
  std::printf("%-30s %12.3f%s %12.3f%s   %s/%s %6.2fx\n", label, a.*field * scale, unit, b.*field * scale,
              unit, a.name.c_str(), b.name.c_str(), b.*field > 0 ? a.*field / b.*field : 0.0);
}

}  // namespace

int runTableLevel(const TableLevelOptions& o) {
  std::vector<cards::CardRecord> cards = makeCards(o.cards);
  TableStore ours;
  std::unique_ptr<CardStore> sqlite = makeSqliteCardStore();
  Figures a, b;
  if (!measure(ours, o, cards, a) || !measure(*sqlite, o, cards, b)) return 1;
  std::printf("\ntable level: %zu cards of 813 bytes through tableOperation, %zu durable saves\n", o.cards,
              o.saves);
  std::printf("%-30s %13s %13s\n", "workload (lower is better)", a.name.c_str(), b.name.c_str());
  row("add all, one transaction", a, b, &Figures::add, "s", 1);
  row("read each by key", a, b, &Figures::read, "s", 1);
  row("scan in record order", a, b, &Figures::scan, "s", 1);
  row("save (rewrite + add), each", a, b, &Figures::save, "ms", 1000.0 / static_cast<double>(o.saves));
  a.add = static_cast<double>(a.bytes) / (1 << 20);
  b.add = static_cast<double>(b.bytes) / (1 << 20);
  row("file size", a, b, &Figures::add, "MB", 1);
  return 0;
}

}  // namespace quillet::bench
