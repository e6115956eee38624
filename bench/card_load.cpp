#include "bench/card_load.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/card_list.h"
#include "app/card_list_handlers.h"
#include "base/fixed_text.h"
#include "bench/card_store.h"
#include "bench/child_run.h"
#include "bench/program_run.h"
#include "bench/sample_card_file.h"
#include "cards/card_declarations.h"
#include "cards/sample_cards.h"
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
constexpr int kRuns = 5;  // the best of these counts: the first warms the page cache of the system

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct AppFigures {
  double load = 1e9, letters = 1e9, tabs = 1e9;
  double loadPeak = 0;  // resident-set growth up to the first shown list, bytes
  std::int32_t entries = 0, categories = 0;
};

// One start of the program on the card file: from MainProcedure to the
// first card shown, then the 26 letters and a tab change and back.
bool runProgram(const std::string& path, AppFigures& best) {
  Clock::time_point start;
  return runProgramOn(path, [&](runtime::ScriptedRuntime& rt) {
    start = Clock::now();  // the program starts right after the script is queued
    rt.then([&](runtime::ScriptedRuntime& r) {
      best.load = std::min(best.load, since(start));
      best.loadPeak = peakGrowth();
      app::AppState& s = app::App();
      best.entries = s.CardList.count();
      best.categories = s.CategoryList.count();
      Clock::time_point letters = Clock::now();
      for (int letter = 1; letter <= 26; ++letter) {
        s.LetterChoice = letter;
        app::LetterChosen();
      }
      best.letters = std::min(best.letters, since(letters) / 26);
      Clock::time_point tabs = Clock::now();
      for (int ordinal : {2, 1}) {
        r.select(runtime::control::TabSheet, ordinal);
        app::TabChanged();
      }
      best.tabs = std::min(best.tabs, since(tabs) / 2);
    });
  });
}

struct SqliteFigures {
  double load = 1e9;
  double loadPeak = 0;
  std::int32_t entries = 0, categories = 0;
};

// SQLite's share of the same work: the rows in name order (each card under
// its name and, listed by company, under its company) into CardList, and
// the categories in order into CategoryList.
bool loadFromSqlite(const std::string& file, SqliteFigures& best) {
  Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  const char* rows =
      "SELECT rowid, namekey, category FROM cards WHERE deleted=0 AND rtrim(namekey)<>'' "
      "UNION ALL SELECT rowid, companykey, category FROM cards WHERE deleted=0 AND rtrim(companykey)<>'' "
      "ORDER BY 2";
  const char* categories = "SELECT DISTINCT category FROM cards WHERE deleted=0 AND rtrim(category)<>'' ORDER BY 1";
  app::CardListType list(app::CardEntryLine);
  app::CategoryListType categoryList(app::CategoryEntryLine);
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, rows, -1, &s, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(s) == SQLITE_ROW) {
    app::CardEntry& e = list.buffer();
    e.Position = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
    base::assignFixed(e.Text, std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 1)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(s, 1))));
    base::assignFixed(e.Category, std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 2)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(s, 2))));
    list.add();
  }
  sqlite3_finalize(s);
  ok = ok && sqlite3_prepare_v2(db, categories, -1, &s, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(s) == SQLITE_ROW) {
    base::assignFixed(categoryList.buffer().Name, std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                                                                 static_cast<std::size_t>(sqlite3_column_bytes(s, 0))));
    categoryList.add();
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  best.load = std::min(best.load, since(start));
  best.loadPeak = peakGrowth();
  best.entries = list.count();
  best.categories = categoryList.count();
  return ok;
}

// One start in a child process of its own, so that each start meets the
// same memory and its peak is its own: the figures travel back in a
// Measurement (times first, then the counts), the peak in workPeakBytes[0].
template <typename Figures>
bool startInChild(Figures& best, const std::function<bool(Figures&)>& start) {
  Measurement m = inChild([&] {
    Measurement r;
    Figures f;
    r.ok = start(f);
    r.seconds[0] = f.load;
    r.workPeakBytes[0] = f.loadPeak;
    r.seconds[4] = f.entries;
    r.seconds[5] = f.categories;
    if constexpr (requires { f.letters; }) {
      r.seconds[1] = f.letters;
      r.seconds[2] = f.tabs;
    }
    return r;
  });
  if (!m.ok) return false;
  if (m.seconds[0] < best.load) best.loadPeak = m.workPeakBytes[0];
  best.load = std::min(best.load, m.seconds[0]);
  best.entries = static_cast<std::int32_t>(m.seconds[4]);
  best.categories = static_cast<std::int32_t>(m.seconds[5]);
  if constexpr (requires { best.letters; }) {
    best.letters = std::min(best.letters, m.seconds[1]);
    best.tabs = std::min(best.tabs, m.seconds[2]);
  }
  return true;
}

struct ToolFigures {
  double seconds = 1e9;
  double peakBytes = 0;  // the tool process's peak resident set
};

// `quillet-tool list` on the card file, the tool beside this program, its
// output thrown away: from start to exit. It runs under /usr/bin/time, whose
// measure of its child's peak is the tool's own: a process started straight
// from this one would carry this process's peak over its exec.
bool runToolList(const std::string& cardFile, const std::string& folder, ToolFigures& best) {
  const std::string tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillet-tool";
  const std::string peakFile = folder + "/tool-peak.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"/usr/bin/time", "-f", "%M", "-o", peakFile.c_str(), tool.c_str(), "list", cardFile.c_str(),
                        nullptr};
  Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const double seconds = since(start);
  double kilobytes = 0;
  if (std::FILE* f = std::fopen(peakFile.c_str(), "r")) {
    if (std::fscanf(f, "%lf", &kilobytes) != 1) kilobytes = 0;
    std::fclose(f);
  }
  if (seconds < best.seconds) best.peakBytes = kilobytes * 1024;
  best.seconds = std::min(best.seconds, seconds);
  return true;
}

// Above this the one-by-one comparison, quadratic, would outlast the rest.
constexpr std::size_t kOneByOneLimit = 300000;

// What inserting each entry in order costs, for comparison: the load's
// entries added one by one with addSorted.
double insertOneByOne(const std::vector<app::CardEntry>& entries) {
  app::CardListType list(app::CardEntryLine);
  Clock::time_point start = Clock::now();
  // The entries come in the order of the sample cards, not by key, so addSorted has to find the
  // place of each among those already in the list.
  for (const app::CardEntry& e : entries) {
    list.buffer() = e;
    list.addSorted(&app::CardEntry::Text);
  }
  return since(start);
}

}  // namespace

int runCardLoad(const CardLoadOptions& o) {
  std::string folder = freshFolder(o.dir, "quillet-load-bench");
  std::vector<cards::CardRecord> cards = sampleCards(o.cards);

  std::string cardFile = folder + "/cards.qlt";
  std::unique_ptr<CardStore> sqlite = makeSqliteCardStore();
  if (!writeCardFile(cardFile, cards) || !sqlite->create(folder) || !sqlite->addAll(cards)) {
    std::fprintf(stderr, "load: making the stores failed %s\n", sqlite->error().c_str());
    return 1;
  }
  sqlite->close();

  AppFigures ours;
  SqliteFigures theirs;
  ToolFigures tool;
  const std::string sqliteFile = folder + "/cards.sqlite";
  for (int run = 0; run < kRuns; ++run) {
    if (!startInChild<AppFigures>(ours, [&](AppFigures& f) { return runProgram(cardFile, f); }) ||
        !startInChild<SqliteFigures>(theirs, [&](SqliteFigures& f) { return loadFromSqlite(sqliteFile, f); })) return 1;
    if (!runToolList(cardFile, folder, tool)) {
      std::fprintf(stderr, "load: quillet-tool list under /usr/bin/time failed\n");
      return 1;
    }
  }
  // The entries the load built, in the order it met them, for the one-by-one comparison.
  std::vector<app::CardEntry> entries;
  for (const cards::CardRecord& c : cards)
    for (const char* key : {c.NAMEKEY, c.COMPANYKEY}) {
      if (base::isBlank(std::string_view(key, 50))) continue;
      app::CardEntry e{};
      base::assignFixed(e.Text, std::string_view(key, 50));
      entries.push_back(e);
    }
  const double oneByOne = o.cards <= kOneByOneLimit ? insertOneByOne(entries) : 0;
  std::filesystem::remove_all(folder);

  std::printf("\nload: a card file of %zu sample cards opened and its lists built (best of %d, each start a process of\n"
              "its own; peak: resident-set growth up to the first shown list)\n", o.cards, kRuns);
  std::printf("%-44s %12s %12s\n", "workload (lower is better)", "quillet", "sqlite");
  constexpr double kMb = 1 << 20;
  std::printf("%-44s %10.1fms %10.1fms   quillet/sqlite %6.2fx   peak %.1f MB / %.1f MB\n",
              "start-up to the first shown list", ours.load * 1000, theirs.load * 1000,
              theirs.load > 0 ? ours.load / theirs.load : 0.0, ours.loadPeak / kMb, theirs.loadPeak / kMb);
  std::printf("%-44s %10.1fms   tool/start-up %6.2fx   peak %.1f MB (the whole process)\n",
              "quillet-tool list, to /dev/null", tool.seconds * 1000, ours.load > 0 ? tool.seconds / ours.load : 0.0,
              tool.peakBytes / kMb);
  std::printf("%-44s %12d %12d\n", "list entries", ours.entries, theirs.entries);
  std::printf("%-44s %12d %12d\n", "categories", ours.categories, theirs.categories);
  std::printf("%-44s %10.3fms   (one card read)\n", "letter bar jump, each", ours.letters * 1000);
  std::printf("%-44s %10.3fms   (one card read)\n", "tab change, each", ours.tabs * 1000);
  if (o.cards <= kOneByOneLimit)
    std::printf("%-44s %10.1fms   (each entry inserted in order)\n", "lists built one entry at a time", oneByOne * 1000);
  return ours.entries == theirs.entries ? 0 : 1;
}

}  // namespace quillet::bench
