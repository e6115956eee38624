/*
 * Times an export of changed cards into a change file and the import of that file into an older
 * copy, for the card file and for SQLite under two journal modes. For each card order, writeFiles
 * lays down the source and template files once; interleavedMedians then calls exchangeOnce in a
 * child process per contender and round. The export must run before the import, which reads what
 * the export wrote. The medians go to printFigures, and the imported counts are compared across
 * the contenders.
 */
#include "bench/change_exchange_bench.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "bench/card_store.h"
#include "bench/child_run.h"
#include "bench/figure_rows.h"
#include "bench/sqlite_journal.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "cards/change_exchange.h"
#include "cards/sample_cards.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

namespace {

// sqliteExport repeats these two numbers as literals in its WHERE clause, so a change here needs
// the same change there for both sides to select by the same stamp.
constexpr cards::Stamp kLongAgo{4, 0};  // a last export stamp before every card

// A card file open for an exchange with a change file, as the program has them.
struct ExchangePair {
  ExchangePair(const std::string& cardPath, const std::string& changePath)
      : cardFile(cardPath), changeFile(changePath, cards::FileKind::Change) {
    (void)cardFile.run(tables::kOpenTable, tables::kModeOpenDenyWrite);  // a failure shows in the exchange
  }
  cards::ExchangeFiles files() {
    return {cardFile.declaration(), cardFile.record(), changeFile.declaration(), changeFile.record()};
  }
  // The callback holds a pointer to this pair, so the pair must outlive the exchange call it is
  // passed to. Nothing clears failed once a report has set it.
  cards::ExchangeReport report() {
    return [this](const cards::ExchangeFailure& f) {
      std::fprintf(stderr, "exchange: %.*s: %s\n", static_cast<int>(f.message.size()), f.message.data(),
                   f.text.c_str());
      failed = true;
    };
  }

  cards::CardFile cardFile, changeFile;
  bool failed = false;
};

bool exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
  return false;
}

// SQLite's export: the rows changed at or after the stamp into a new
// database of the same table with the same index, in one transaction.
bool sqliteExport(const std::string& source, const std::string& target, Journal journal) {
  // The file of an earlier round would still hold a cards table, and CREATE TABLE would fail on
  // it.
  std::filesystem::remove(target);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(source.c_str(), &db) == SQLITE_OK && exec(db, "PRAGMA synchronous=FULL");
  std::string attach = "ATTACH '" + target + "' AS changes";
  ok = ok && exec(db, attach.c_str()) && exec(db, journalPragma(journal, "changes").c_str()) &&
       exec(db, "PRAGMA changes.synchronous=FULL") && exec(db, "BEGIN") &&
       exec(db, "CREATE TABLE changes.cards AS SELECT * FROM main.cards WHERE 0") &&
       exec(db, "INSERT INTO changes.cards SELECT * FROM main.cards WHERE changeddate > 4 OR "
                "(changeddate = 4 AND changedtime >= 0) ORDER BY rowid") &&
       exec(db, "CREATE INDEX changes.createdkey ON cards(createddate, createdtime, deleted)") &&
       exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

// SQLite's import: each live change row looked up by its created stamp
// through the index, added when missing, replacing an older version; one
// transaction.
bool sqliteImport(const std::string& target, const std::string& changes, Journal journal, std::size_t& imported) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(target.c_str(), &db) == SQLITE_OK && exec(db, journalPragma(journal).c_str()) &&
            exec(db, "PRAGMA synchronous=FULL");
  std::string attach = "ATTACH '" + changes + "' AS changes";
  ok = ok && exec(db, attach.c_str()) && exec(db, "BEGIN");
  sqlite3_stmt *scan = nullptr, *find = nullptr, *insert = nullptr, *update = nullptr;
  // The leading rowid shifts the table's own columns by one in scan: deleted is 1, createddate 2,
  // createdtime 3, changeddate 4, changedtime 5. The UPDATE assigns SELECT * by position, so its
  // column list must keep the table's order.
  ok = ok && sqlite3_prepare_v2(db, "SELECT rowid, * FROM changes.cards WHERE deleted=0 ORDER BY rowid", -1, &scan, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, "SELECT rowid, changeddate, changedtime FROM main.cards WHERE createddate=? AND "
                              "createdtime=? AND deleted=0 ORDER BY rowid LIMIT 1", -1, &find, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, "INSERT INTO main.cards SELECT * FROM changes.cards WHERE rowid=?", -1, &insert,
                          nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, "UPDATE main.cards SET (deleted, createddate, createdtime, changeddate, changedtime, "
                              "namekey, companykey, lastname, firstname, company, listbycompany, phones, category, "
                              "contents) = (SELECT * FROM changes.cards WHERE rowid=?) WHERE rowid=?", -1, &update,
                          nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(scan) == SQLITE_ROW) {
    sqlite3_int64 changeRow = sqlite3_column_int64(scan, 0);
    cards::Stamp changed{sqlite3_column_int(scan, 4), sqlite3_column_int(scan, 5)};
    sqlite3_bind_int(find, 1, sqlite3_column_int(scan, 2));
    sqlite3_bind_int(find, 2, sqlite3_column_int(scan, 3));
    // Stays null when the target's version is as new as the change or newer; the row is then
    // skipped and not counted.
    sqlite3_stmt* write = nullptr;
    if (sqlite3_step(find) != SQLITE_ROW) {
      write = insert;
      sqlite3_bind_int64(insert, 1, changeRow);
    } else if (changed > cards::Stamp{sqlite3_column_int(find, 1), sqlite3_column_int(find, 2)}) {
      write = update;
      sqlite3_bind_int64(update, 1, changeRow);
      sqlite3_bind_int64(update, 2, sqlite3_column_int64(find, 0));
    }
    // The reset follows the last read of find's columns and precedes the next binding: SQLite
    // refuses to bind a statement that was stepped and not reset.
    sqlite3_reset(find);
    if (!write) continue;
    ok = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    ++imported;
  }
  // Finalizing comes before sqlite3_close, which refuses a connection with live statements; a
  // statement that was never prepared is null, which sqlite3_finalize accepts. After a failure
  // COMMIT is skipped and closing discards the changes.
  for (sqlite3_stmt* s : {scan, find, insert, update}) sqlite3_finalize(s);
  ok = ok && exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

// Each store gets a directory of its own because source and template are both named cards.sqlite.
// The store is closed after a failure too, once its error text is printed.
bool sqliteStore(const std::string& dir, const std::vector<cards::CardRecord>& cards) {
  std::filesystem::create_directories(dir);
  std::unique_ptr<CardStore> store = makeSqliteCardStore();
  bool ok = store->create(dir) && store->addAll(cards);
  if (!ok) std::fprintf(stderr, "sqlite: %s\n", store->error().c_str());
  store->close();
  return ok;
}

// Indexes into Measurement's per-workload arrays, so the values must stay below
// Measurement::kFields, which is 8.
enum Field { kExport, kImport };

// The stores of one run: ours, then SQLite in each journal mode.
struct Contender {
  std::string name;
  // Empty selects the card file in exchangeOnce; a value selects SQLite with that journal mode.
  std::optional<Journal> sqlite;
};

// The files of one size and order, written once; each run works on copies.
struct Files {
  std::string folder;
  std::string source() const { return folder + "/source.qlt"; }
  std::string target() const { return folder + "/target.qlt"; }
  std::string targetTemplate() const { return folder + "/target-template.qlt"; }
  std::string changes() const { return folder + "/changes.qlt"; }
  // This path and sqliteTemplate must match the subfolders that writeFiles passes to sqliteStore.
  std::string sqliteSource() const { return folder + "/sqlite-source/cards.sqlite"; }
  std::string sqliteTemplate() const { return folder + "/sqlite-target/cards.sqlite"; }
  std::string sqliteTarget() const { return folder + "/target.sqlite"; }
  std::string sqliteChanges() const { return folder + "/changes.sqlite"; }
};

// Every card changed since the last export; the other copy holds every
// second one in an older version and lacks the rest.
bool writeFiles(const Files& f, std::vector<cards::CardRecord> all) {
  std::vector<cards::CardRecord> older;
  // Of five cards, older gets 0, 2 and 4, each with a change date one lower. Given distinct
  // created stamps and live cards, the SQLite import then replaces those three and adds 1 and 3,
  // so it counts five.
  for (std::size_t i = 0; i < all.size(); i += 2) {
    older.push_back(all[i]);
    older.back().CHANGEDDATE = all[i].CHANGEDDATE - 1;
  }
  bool ok = writeCardFile(f.source(), all) && writeCardFile(f.targetTemplate(), older) &&
            sqliteStore(f.folder + "/sqlite-source", all) && sqliteStore(f.folder + "/sqlite-target", older);
  ExchangePair stamp(f.source(), "");
  std::optional<std::int32_t> header = cards::ReadHeaderRecord(stamp.cardFile.declaration(), stamp.report());
  return ok && header && cards::SetLastExportStamp(stamp.cardFile.declaration(), stamp.cardFile.record(), *header, kLongAgo, stamp.report());
}

// One export and import by `who`, in the child process it runs in.
Measurement exchangeOnce(const Files& f, const Contender& who) {
  Measurement m;
  bool ok = true;
  std::size_t imported = 0;
  // The import alters the target, so each run first restores it from the template; the copy lies
  // outside m.run and is not timed.
  const auto copy = std::filesystem::copy_options::overwrite_existing;
  if (!who.sqlite) {
    std::filesystem::copy_file(f.targetTemplate(), f.target(), copy);
    // The pair is built and destroyed inside the timed work, so opening the card file counts, as
    // sqlite3_open does for SQLite.
    m.run(kExport, ok, [&] {
      ExchangePair x(f.source(), f.changes());
      cards::ExchangeFiles files = x.files();
      return cards::ExportChanges(files, kLongAgo, std::nullopt, {80000, 1}, x.report()).complete;
    });
    // Skipped when the export failed, since both calls share ok. Success is judged by the failure
    // reports, not by the number imported.
    m.run(kImport, ok, [&] {
      ExchangePair x(f.target(), f.changes());
      cards::ExchangeFiles files = x.files();
      imported = cards::ImportChanges(files, x.report()).imported;
      return !x.failed;
    });
    m.diskBytes = ok ? std::filesystem::file_size(f.changes()) : 0;
  } else {
    std::filesystem::copy_file(f.sqliteTemplate(), f.sqliteTarget(), copy);
    m.run(kExport, ok, [&] { return sqliteExport(f.sqliteSource(), f.sqliteChanges(), *who.sqlite); });
    m.run(kImport, ok, [&] { return sqliteImport(f.sqliteTarget(), f.sqliteChanges(), *who.sqlite, imported); });
    m.diskBytes = ok ? std::filesystem::file_size(f.sqliteChanges()) : 0;
  }
  m.count = static_cast<double>(imported);
  m.ok = ok;
  if (!ok) m.fail(who.name + " failed");
  return m;
}

void printFigures(const std::vector<std::string>& names, const std::vector<Measurement>& all) {
  const FigureTable t{names, all, 40};
  // A factor, not a divisor: fieldOf multiplies by it, so 3145728 bytes come out as 3 MB.
  constexpr double kMB = 1.0 / (1 << 20);
  printHeading(t);
  printWorkload(t, "export the changed cards", kExport, 1000, "ms");
  printRow(t, "  bytes written by the export", fieldOf(&Measurement::writtenBytes, kExport, kMB), "MB");
  printWorkload(t, "import: match, replace older, add new", kImport, 1000, "ms");
  printRow(t, "  bytes written by the import", fieldOf(&Measurement::writtenBytes, kImport, kMB), "MB");
  printRow(t, "change file size", [](const Measurement& m) { return static_cast<double>(m.diskBytes) * kMB; }, "MB");
  printRow(t, "cards imported", [](const Measurement& m) { return m.count; }, "", false, 0);
}

}  // namespace

int runChangeExchange(const ExchangeBenchOptions& o) {
  const std::vector<Contender> who = {{"quillet", std::nullopt},
                                      {journalName("sqlite", Journal::Rollback), Journal::Rollback},
                                      {journalName("sqlite", Journal::Wal), Journal::Wal}};
  std::vector<cards::CardRecord> all(o.cards);
  cards::SampleCards sample(3);
  for (cards::CardRecord& c : all) sample.next(c);
  std::vector<cards::CardRecord> ascending = all;
  std::sort(ascending.begin(), ascending.end(),
            [](const cards::CardRecord& a, const cards::CardRecord& b) { return a.created() < b.created(); });
  std::printf("\nexchange: %zu changed cards exported, then merged into a copy holding every second one in an "
              "older version;\nmedians of %zu interleaved rounds, peak memory above the process's start\n",
              o.cards, o.rounds);
  bool ok = true;
  for (const auto& [order, cards] : {std::pair{"created stamps shuffled, as files that took imports", &all},
                                     std::pair{"created stamps ascending, as cards typed in over the years",
                                               &ascending}}) {
    Files f{freshFolder(o.dir, "quillet-exchange-bench")};
    if (!writeFiles(f, *cards)) {
      std::fprintf(stderr, "exchange: writing the card files failed\n");
      return 1;
    }
    std::vector<std::string> names;
    for (const Contender& c : who) names.push_back(c.name);
    // Empty when a child failed. The folder is removed before that is checked, so a failed round
    // leaves no files behind.
    std::optional<std::vector<Measurement>> medians =
        interleavedMedians(names, o.rounds, [&](std::size_t i) { return exchangeOnce(f, who[i]); });
    std::filesystem::remove_all(f.folder);
    if (!medians) return 1;
    std::printf("\n%s\n", order);
    printFigures(names, *medians);
    // The front entry is the card file's. A contender that imported a different number of cards
    // turns the result to 1, even when its own runs succeeded.
    for (const Measurement& m : *medians) ok = ok && m.count == medians->front().count;
  }
  return ok ? 0 : 1;
}

}  // namespace quillet::bench
