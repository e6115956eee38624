/*
 * Builds the same sample cards into a card file, a copy of it and an SQLite store, then times
 * saves and finds on them. The program goes first, under a script: its saves alternate with bare
 * table saves on the copy, and its finds follow. SQLite then saves cards in the same order and
 * runs its finds over a connection of its own. One Figures collects the times in seconds, and the
 * SQLite steps are skipped once an earlier step has failed.
 */
#include "bench/card_editing.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_editing.h"
#include "app/card_list.h"
#include "base/ascii.h"
#include "base/fixed_text.h"
#include "bench/card_store.h"
#include "bench/program_run.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "runtime/control_numbers.h"
#include "runtime/scripted_runtime.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"

namespace quillet::bench {

namespace {

using Clock = std::chrono::steady_clock;
namespace control = runtime::control;

constexpr int kFindRuns = 5;           // the best run counts: the first warms the caches
constexpr std::size_t kSpread = 7919;  // a prime: the saves visit cards all over the file

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct FindCase {
  const char* text;
  bool ignoreCase;
  const char* label;
};
// A name, the same in any case, and a letter nearly every card holds.
constexpr FindCase kFinds[] = {{"Smith", false, "find \"Smith\""},
                               {"smith", true, "find \"smith\", ignoring case"},
                               {"a", true, "find \"a\", ignoring case"}};
constexpr std::size_t kFindCount = std::size(kFinds);

struct Figures {
  double tableSave = 0, programSave = 0, sqliteSave = 0;
  // The find times start far above a real one, so the first std::min replaces them. Saves are
  // averaged instead, and start at zero.
  double find[kFindCount] = {1e9, 1e9, 1e9}, sqliteFind[kFindCount] = {1e9, 1e9, 1e9};
  std::int32_t found[kFindCount] = {}, sqliteFound[kFindCount] = {};
};

// The table work of a save alone, on a copy of the card file: read the
// card at a record position (the cards are records 2 ...), rewrite it as
// deleted, add the new version, commit.
class TableLevelSaves {
 public:
  explicit TableLevelSaves(const std::string& path) : file_(path) {
    ok = tableCall(decl_, tables::kOpenTable, tables::kModeOpenDenyWrite);
  }
  ~TableLevelSaves() { tableCall(decl_, tables::kCloseTable); }
  // Once a call has failed, `ok` skips the table calls of this and later saves, while begin and
  // commit still run in pairs. The one record buffer serves twice: written back with DELETED set,
  // then added as a new record with it cleared and a new stamp.
  void save(std::int32_t position, std::int32_t stamp) {
    ok = ok && tableCall(decl_, tables::kGetByPointer, position);
    (void)file_.begin();  // a failed begin shows in the commit
    record_.DELETED = 1;
    ok = ok && tableCall(decl_, tables::kPutRecord);
    record_.DELETED = 0;
    record_.setChanged({90000, stamp});
    ok = ok && tableCall(decl_, tables::kAddRecord);
    ok = file_.commit().ok() && ok;
  }
  bool ok = false;

 private:
  // Must stay declared ahead of the two references below, which are bound to parts of it in this
  // order.
  cards::CardFile file_;
  cards::CardRecord& record_ = file_.record();
  tables::TableDeclaration& decl_ = file_.declaration();
};

// The program's Save command on cards all over the list: each card shown,
// its contents changed, then saved. Each save alternates with the same
// table work alone on the copy, so that both meet the same disk.
void saveInProgram(TableLevelSaves& table, std::size_t cards, std::size_t saves, Figures& f) {
  app::AppState& s = app::App();
  runtime::WindowRuntime& rt = app::Runtime();
  double program = 0, tableOnly = 0;
  for (std::size_t i = 0; i < saves; ++i) {
    // With 30000 cards the second save takes record 2 + 7919 = 7921 and the fifth 2 + 31676 %
    // 30000 = 1678. The stride shares no factor with 30000, so no record repeats within that many
    // saves.
    std::size_t spread = i * kSpread;
    Clock::time_point start = Clock::now();
    table.save(static_cast<std::int32_t>(2 + spread % cards), static_cast<std::int32_t>(i + 1));
    tableOnly += since(start);
    // List rows count from 1, and the remainder keeps the row within the list's present count.
    rt.select(control::CardListBox, static_cast<std::int32_t>(1 + spread % s.CardList.count()));
    app::ShowSelectedCard();
    base::assignFixed(s.QLT.CONTENTS, "Edited for the benchmark, " + std::to_string(i));
    s.CardChanged = 1;
    // The clock restarts here, so that showing the card and changing its contents stay out of the
    // save's time.
    start = Clock::now();
    app::SaveCardCommand();
    program += since(start);
  }
  f.tableSave = tableOnly / static_cast<double>(saves);
  f.programSave = program / static_cast<double>(saves);
}

// The finds, through the find dialog as a user runs them.
void queueFinds(runtime::ScriptedRuntime& rt, Figures& f, Clock::time_point& start) {
  // Follows the state of the dialog's check box, taken to start unticked and to keep its state
  // between finds. Toggling only on a difference gives none for "Smith", one for "smith", none for
  // "a", then one again when the next run returns to "Smith".
  bool ignoring = false;
  for (int run = 0; run < kFindRuns; ++run)
    for (std::size_t k = 0; k < kFindCount; ++k) {
      rt.click(control::FindButton).type(runtime::find_dialog::FindWhatEntry, kFinds[k].text);
      if (ignoring != kFinds[k].ignoreCase) rt.toggle(runtime::find_dialog::IgnoreCaseCheck);
      ignoring = kFinds[k].ignoreCase;
      // Set just before the OK click, so filling in the dialog is not timed. All finds share this
      // one `start`, captured by reference, so it and `f` must live until the script has run.
      rt.then([&start](runtime::ScriptedRuntime&) { start = Clock::now(); })
          .click(runtime::find_dialog::FindOkButton)
          .then([&f, &start, k](runtime::ScriptedRuntime&) {
            f.find[k] = std::min(f.find[k], since(start));
            f.found[k] = app::App().ShownList.count();
          });
    }
}

bool runProgram(const std::string& path, TableLevelSaves& table, const CardEditingOptions& o, Figures& f) {
  Clock::time_point start;
  return runProgramOn(path, [&](runtime::ScriptedRuntime& rt) {
    // Queued ahead of the finds, which therefore search the cards as the saves left them.
    rt.then([&](runtime::ScriptedRuntime&) { saveInProgram(table, o.cards, o.saves, f); });
    queueFinds(rt, f, start);
  });
}

// SQLite's find: the same scan over every live, listed row, the text
// searched with instr() in all text columns, the rows in text order into
// the same in-memory list.
bool findInSqlite(const std::string& file, Figures& f) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  const std::string all = "namekey||companykey||lastname||firstname||company||phones||category||contents";
  bool ok = true;
  for (std::size_t k = 0; ok && k < kFindCount; ++k) {
    // SQLite's built-in upper() changes ASCII letters only, as upperAscii does for the needle, so
    // both sides fold alike: "smith" is searched as "SMITH".
    std::string haystack = kFinds[k].ignoreCase ? "upper(" + all + ")" : all;
    // A row shows its namekey, or its companykey when the namekey is blank; rows with both blank
    // are left out.
    std::string sql =
        "SELECT rowid, CASE WHEN rtrim(namekey)<>'' THEN namekey ELSE companykey END AS text FROM cards "
        "WHERE deleted=0 AND (rtrim(namekey)<>'' OR rtrim(companykey)<>'') AND instr(" +
        haystack + ", ?1) > 0 ORDER BY text";
    std::string needle = kFinds[k].ignoreCase ? base::upperAscii(kFinds[k].text) : kFinds[k].text;
    for (int run = 0; ok && run < kFindRuns; ++run) {
      // Preparing the statement and building the list count as part of the find.
      Clock::time_point start = Clock::now();
      app::ShownListType shown(app::ShownEntryLine);
      sqlite3_stmt* s = nullptr;
      ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
      // SQLITE_STATIC makes SQLite keep the pointer without copying, so `needle` has to outlive
      // the statement; it is declared outside the run loop for all runs.
      if (ok) sqlite3_bind_text(s, 1, needle.c_str(), -1, SQLITE_STATIC);
      while (ok && sqlite3_step(s) == SQLITE_ROW) {
        app::ShownEntry& e = shown.buffer();
        e.Position = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
        // The column's bytes are valid only until the next step, so they are copied into the entry
        // here.
        base::assignFixed(e.Text, std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 1)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(s, 1))));
        shown.add();
      }
      sqlite3_finalize(s);
      f.sqliteFind[k] = std::min(f.sqliteFind[k], since(start));
      f.sqliteFound[k] = shown.count();
    }
  }
  sqlite3_close(db);
  return ok;
}

bool saveInSqlite(CardStore& store, const std::vector<cards::CardRecord>& cards, std::size_t saves, Figures& f) {
  Clock::time_point start = Clock::now();
  // Index 7919 on the second save is the card at record 7921 of the table copy, so both stores
  // rewrite the same cards in the same order.
  for (std::size_t i = 0; i < saves; ++i)
    if (!store.save(cards[(i * kSpread) % cards.size()], {90000, static_cast<std::int32_t>(i + 1)})) return false;
  f.sqliteSave = since(start) / static_cast<double>(saves);
  return true;
}

void print(const CardEditingOptions& o, const Figures& f) {
  std::printf("\nediting: a card file of %zu sample cards loaded by the program; %zu durable saves, finds best of %d\n",
              o.cards, o.saves, kFindRuns);
  std::printf("%-44s %12s %12s\n", "workload (lower is better)", "quillet", "sqlite");
  std::printf("%-44s %10.3fms %10.3fms   quillet/sqlite %6.2fx\n", "save: rewrite, add, commit (tables only)",
              f.tableSave * 1000, f.sqliteSave * 1000, f.sqliteSave > 0 ? f.tableSave / f.sqliteSave : 0.0);
  std::printf("%-44s %10.3fms   (the Save command, list rows and undo kept)\n", "save: the program's Save",
              f.programSave * 1000);
  // The program's save less the bare table save: 3.0 ms and 1.8 ms would print 1.2 ms.
  std::printf("%-44s %10.3fms   (at most 2 ms)\n", "  of it: lists, undo, the card shown",
              (f.programSave - f.tableSave) * 1000);
  for (std::size_t k = 0; k < kFindCount; ++k)
    std::printf("%-44s %10.1fms %10.1fms   quillet/sqlite %6.2fx   %d / %d cards (under 100 ms)\n",
                kFinds[k].label, f.find[k] * 1000, f.sqliteFind[k] * 1000,
                f.sqliteFind[k] > 0 ? f.find[k] / f.sqliteFind[k] : 0.0, f.found[k], f.sqliteFound[k]);
}

}  // namespace

int runCardEditing(const CardEditingOptions& o) {
  std::string folder = freshFolder(o.dir, "quillet-editing-bench");
  std::vector<cards::CardRecord> cards = sampleCards(o.cards);
  std::string cardFile = folder + "/cards.qlt", tableFile = folder + "/table.qlt";
  std::unique_ptr<CardStore> sqlite = makeSqliteCardStore();
  if (!writeCardFile(cardFile, cards) || !sqlite->create(folder) || !sqlite->addAll(cards)) {
    std::fprintf(stderr, "editing: making the stores failed %s\n", sqlite->error().c_str());
    return 1;
  }
  // Copied before the program opens the card file, so both start with the same records.
  std::filesystem::copy_file(cardFile, tableFile);

  Figures f;
  bool ok = true;
  {
    // The block closes the table file before the folder is removed. Its `ok` is read only after
    // the program's run, so a failed table save does not stop that run.
    TableLevelSaves table(tableFile);
    ok = runProgram(cardFile, table, o, f) && table.ok;
  }
  ok = ok && saveInSqlite(*sqlite, cards, o.saves, f);
  // The store is closed before findInSqlite opens the database file itself.
  sqlite->close();
  ok = ok && findInSqlite(folder + "/cards.sqlite", f);
  std::filesystem::remove_all(folder);
  if (!ok) {
    std::fprintf(stderr, "editing: a store failed %s\n", sqlite->error().c_str());
    return 1;
  }
  print(o, f);
  return 0;
}

}  // namespace quillet::bench
