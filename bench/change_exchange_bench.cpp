/*
 * Times a change export and the import that merges it into another copy, for the card file and for
 * SQLite. runChangeExchange prepares a source with all the cards and a target template with older
 * versions of half of them, once for each side. Every run copies the templates afresh, exports
 * from the source into a change file, and imports that file into the copied target, so the export
 * must come first. ExchangePair holds the open card file and its buffers for one such step, while
 * the SQLite functions open and close their own connections. Both sides must import the same
 * number of cards for the result to be 0.
 */
#include "bench/change_exchange_bench.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/card_store.h"
#include "bench/sample_card_file.h"
#include "cards/card_declarations.h"
#include "cards/change_exchange.h"
#include "cards/sample_cards.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"

namespace quillet::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;  // the best counts
constexpr cards::Stamp kLongAgo{4, 0};  // a last export stamp before every card

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A card file open for an exchange with a change file, as the program has them.
struct ExchangePair {
  // Opens the card file alone; the change file is declared here and left to the exchange calls.
  // Both names get 64 blanks after the path.
  ExchangePair(const std::string& cardPath, const std::string& changePath)
      : cardName(cardPath + std::string(64, ' ')), changeName(changePath + std::string(64, ' ')),
        cardFile(cards::CardFileDeclaration(cardName, card)),
        changeFile(cards::ChangeFileDeclaration(changeName, change)) {
    tables::OperationArgs open;
    open.numbers[0] = tables::kModeOpenDenyWrite;
    tables::tableOperation(tables::kOpenTable, cardFile, open);
  }
  ~ExchangePair() {
    tables::tableOperation(tables::kCloseTable, cardFile);
    tables::discardTableState(cardFile);
    tables::discardTableState(changeFile);
  }
  cards::ExchangeFiles files() { return {cardFile, card, changeFile, change}; }
  // The callback holds a pointer to this pair and must not outlive it. A reported failure sets
  // failed, which nothing here clears again. The message is printed by its length, so it needs no
  // closing null.
  cards::ExchangeReport report() {
    return [this](const cards::ExchangeFailure& f) {
      std::fprintf(stderr, "exchange: %.*s: %s\n", static_cast<int>(f.message.size()), f.message.data(),
                   f.text.c_str());
      failed = true;
    };
  }

  std::string cardName, changeName;
  // The records and names stand before the declarations because members are initialized in this
  // order and the declarations are made from them.
  cards::CardRecord card{}, change{};
  tables::TableDeclaration cardFile, changeFile;
  bool failed = false;
};

// Returns false after printing the error, so a chain of && stops at the first statement that
// fails.
bool exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
  return false;
}

// SQLite's export: the rows changed at or after the stamp into a new
// database of the same table, in one transaction.
bool sqliteExport(const std::string& source, const std::string& target) {
  // The target of the run before already holds a cards table, and CREATE TABLE would fail on it.
  std::filesystem::remove(target);
  sqlite3* db = nullptr;
  // The synchronous setting belongs to one database and cannot be changed inside a transaction, so
  // it is set for the main and the attached database, both before BEGIN.
  bool ok = sqlite3_open(source.c_str(), &db) == SQLITE_OK && exec(db, "PRAGMA synchronous=FULL");
  std::string attach = "ATTACH '" + target + "' AS changes";
  // WHERE 0 copies the columns but no rows. The literals 4 and 0 in the next query repeat kLongAgo
  // and must change with it: a card of day 5 passes at any time, one of day 4 from time 0 on. If a
  // statement fails, COMMIT is skipped and closing the connection rolls the work back.
  ok = ok && exec(db, attach.c_str()) && exec(db, "PRAGMA changes.journal_mode=DELETE") &&
       exec(db, "PRAGMA changes.synchronous=FULL") && exec(db, "BEGIN") &&
       exec(db, "CREATE TABLE changes.cards AS SELECT * FROM main.cards WHERE 0") &&
       exec(db, "INSERT INTO changes.cards SELECT * FROM main.cards WHERE changeddate > 4 OR "
                "(changeddate = 4 AND changedtime >= 0) ORDER BY rowid") &&
       exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

// SQLite's import: each live change row looked up by its created stamp
// through the index, added when missing, replacing an older version; one
// transaction.
bool sqliteImport(const std::string& target, const std::string& changes, std::size_t& imported) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(target.c_str(), &db) == SQLITE_OK && exec(db, "PRAGMA synchronous=FULL");
  std::string attach = "ATTACH '" + changes + "' AS changes";
  ok = ok && exec(db, attach.c_str()) && exec(db, "BEGIN");
  sqlite3_stmt *scan = nullptr, *find = nullptr, *insert = nullptr, *update = nullptr;
  // The UPDATE assigns by position from SELECT *, so its column list must follow the order of the
  // table's columns. LIMIT 1 takes the first live version of a card if there are several.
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
    // Column 0 is the rowid, so the columns of * start at 1: deleted 1, created stamp 2 and 3,
    // changed stamp 4 and 5.
    cards::Stamp changed{sqlite3_column_int(scan, 4), sqlite3_column_int(scan, 5)};
    sqlite3_bind_int(find, 1, sqlite3_column_int(scan, 2));
    sqlite3_bind_int(find, 2, sqlite3_column_int(scan, 3));
    sqlite3_stmt* write = nullptr;
    // No live card with this created stamp means an insert. Otherwise the change must be strictly
    // newer: changed (101, 5) replaces (100, 9), while an equal stamp leaves write null and the
    // card as it is.
    if (sqlite3_step(find) != SQLITE_ROW) {
      write = insert;
      sqlite3_bind_int64(insert, 1, changeRow);
    } else if (changed > cards::Stamp{sqlite3_column_int(find, 1), sqlite3_column_int(find, 2)}) {
      write = update;
      sqlite3_bind_int64(update, 1, changeRow);
      sqlite3_bind_int64(update, 2, sqlite3_column_int64(find, 0));
    }
    // Reset only now, because the comparison and the update's second parameter still read the row
    // that find stands on.
    sqlite3_reset(find);
    if (!write) continue;
    ok = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    // Counts added and replaced cards alike; those skipped above are left out.
    ++imported;
  }
  // Statements must be finalized before sqlite3_close, which refuses to close while any remain.
  // Those never prepared are null, which finalize accepts.
  for (sqlite3_stmt* s : {scan, find, insert, update}) sqlite3_finalize(s);
  ok = ok && exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

bool sqliteStore(const std::string& dir, const std::vector<cards::CardRecord>& cards) {
  std::filesystem::create_directories(dir);
  std::unique_ptr<CardStore> store = makeSqliteCardStore();
  bool ok = store->create(dir) && store->addAll(cards);
  if (!ok) std::fprintf(stderr, "sqlite: %s\n", store->error().c_str());
  // Closed so that the database file can be copied and opened again by the runs.
  store->close();
  return ok;
}

struct Figures {
  double exportSeconds = 1e9, importSeconds = 1e9;
  std::size_t exported = 0, imported = 0;
  std::uintmax_t changeBytes = 0;
};

double best(double a, double b) { return std::min(a, b); }

}  // namespace

int runChangeExchange(const ExchangeBenchOptions& o) {
  std::string folder = freshFolder(o.dir, "quillet-exchange-bench");

  // Every card changed since the last export; the other copy holds every
  // second one in an older version and lacks the rest.
  std::vector<cards::CardRecord> all(o.cards), older;
  cards::SampleCards sample(3);
  for (std::size_t i = 0; i < all.size(); ++i) {
    sample.next(all[i]);
    // Even indexes go into the older copy, one day behind. Of five cards, 0, 2 and 4 are there to
    // be replaced, and 1 and 3 are missing and must be added: five imports in all.
    if (i % 2 != 0) continue;
    older.push_back(all[i]);
    older.back().CHANGEDDATE = all[i].CHANGEDDATE - 1;
  }
  const std::string source = folder + "/source.qlt", target = folder + "/target.qlt";
  bool ok = writeCardFile(source, all) && writeCardFile(folder + "/target-template.qlt", older) &&
            sqliteStore(folder + "/sqlite-source", all) && sqliteStore(folder + "/sqlite-target", older);
  {
    // Sets the source's last export stamp to kLongAgo. The block closes the card file before the
    // first run opens it again.
    ExchangePair stamp(source, "");
    std::optional<std::int32_t> header = cards::ReadHeaderRecord(stamp.cardFile, stamp.report());
    ok = ok && header && cards::SetLastExportStamp(stamp.cardFile, stamp.card, *header, kLongAgo, stamp.report());
  }
  Figures ours, theirs;
  for (int run = 0; ok && run < kRuns; ++run) {
    // An import changes its target. Without a fresh copy, the next run would find the SQLite cards
    // already up to date and import none.
    std::filesystem::copy_file(folder + "/target-template.qlt", target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(folder + "/sqlite-target/cards.sqlite", folder + "/target.sqlite",
                               std::filesystem::copy_options::overwrite_existing);
    {
      ExchangePair x(source, folder + "/changes.qlt");
      cards::ExchangeFiles files = x.files();
      // The card file is already open when the clock starts, and it is closed by the destructor
      // after the time is taken.
      Clock::time_point start = Clock::now();
      cards::ExportResult r = cards::ExportChanges(files, kLongAgo, std::nullopt, {80000, 1}, x.report());
      ours.exportSeconds = best(ours.exportSeconds, since(start));
      ours.exported = r.exported;
      ok = ok && r.complete;
    }
    {
      // Reads the change file that the block above has just written; that pair is gone by now, and
      // its card file closed.
      ExchangePair x(target, folder + "/changes.qlt");
      cards::ExchangeFiles files = x.files();
      Clock::time_point start = Clock::now();
      cards::ImportResult r = cards::ImportChanges(files, x.report());
      ours.importSeconds = best(ours.importSeconds, since(start));
      ours.imported = r.imported;
      ok = ok && !x.failed;
    }
    // This clock spans the whole call, with opening, attaching and closing the databases.
    Clock::time_point start = Clock::now();
    ok = ok && sqliteExport(folder + "/sqlite-source/cards.sqlite", folder + "/changes.sqlite");
    theirs.exportSeconds = best(theirs.exportSeconds, since(start));
    start = Clock::now();
    // sqliteImport adds to the count it is given, so without this the runs would sum up.
    theirs.imported = 0;
    ok = ok && sqliteImport(folder + "/target.sqlite", folder + "/changes.sqlite", theirs.imported);
    theirs.importSeconds = best(theirs.importSeconds, since(start));
  }
  if (!ok) {
    std::fprintf(stderr, "exchange: a store failed\n");
    return 1;
  }
  // The sizes are those of the last run's change files and must be read before the folder goes.
  ours.changeBytes = std::filesystem::file_size(folder + "/changes.qlt");
  theirs.changeBytes = std::filesystem::file_size(folder + "/changes.sqlite");
  std::filesystem::remove_all(folder);

  auto row = [](const char* label, double a, double b) {
    std::printf("%-44s %10.1fms %10.1fms   quillet/sqlite %6.2fx\n", label, a * 1000, b * 1000, b > 0 ? a / b : 0.0);
  };
  std::printf("\nexchange: %zu changed cards exported, then merged into a copy holding every second one in an "
              "older version (best of %d)\n", o.cards, kRuns);
  std::printf("%-44s %12s %12s\n", "workload (lower is better)", "quillet", "sqlite");
  row("export the changed cards", ours.exportSeconds, theirs.exportSeconds);
  row("import: match, replace older, add new", ours.importSeconds, theirs.importSeconds);
  std::printf("%-44s %12zu %12zu\n", "cards imported", ours.imported, theirs.imported);
  std::printf("%-44s %10.1fMB %10.1fMB\n", "change file size", ours.changeBytes / 1048576.0,
              theirs.changeBytes / 1048576.0);
  // Unequal counts mean that the two merges did different work, so their times cannot be compared.
  return ours.imported == theirs.imported ? 0 : 1;
}

}  // namespace quillet::bench
