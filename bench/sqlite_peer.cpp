// SQLite as a peer: one table keyed by the 9-byte blob, in the rollback
// journal or the write-ahead log, full synchronisation in both, so every
// commit is as durable as ours.
#include <sqlite3.h>

#include "bench/peer.h"

namespace quillet::bench {
namespace {

// Keeps one connection and two prepared statements, which create() makes and later inserts and
// lookups reuse until close().
class SqlitePeer final : public Peer {
 public:
  explicit SqlitePeer(Journal journal) : journal_(journal) {}
  ~SqlitePeer() override { close(); }
  std::string name() const override { return journalName("SQLite", journal_); }

  bool create(const std::string& dir) override {
    dir_ = dir;
    if (sqlite3_open((dir + "/bench.sqlite").c_str(), &db_) != SQLITE_OK) return sqlFail("open");
    // The chain stops at the first failure, whose message is kept. The statements come last
    // because preparing them needs the table to exist.
    return exec(journalPragma(journal_).c_str()) && exec("PRAGMA synchronous=FULL") &&
           exec("CREATE TABLE records(k BLOB PRIMARY KEY, v BLOB NOT NULL)") &&
           prepare("INSERT INTO records(k, v) VALUES(?1, ?2)", &insert_) &&
           prepare("SELECT v FROM records WHERE k = ?1", &select_);
  }

  bool insertAll(const std::vector<BenchRecord>& records) override {
    if (!exec("BEGIN")) return false;
    // Without the surrounding BEGIN each insert would commit by itself, as in commitOne().
    for (const BenchRecord& r : records)
      if (!insertRow(r)) return false;
    return exec("COMMIT");
  }

  // In one read transaction, as LMDB's reads are and as ours take no locks.
  bool readEach(const std::vector<std::string>& keys, std::size_t& found) override {
    found = 0;
    if (!exec("BEGIN")) return false;
    for (const std::string& k : keys) {
      // SQLITE_STATIC makes SQLite read the key in place without a copy, so k must outlive the
      // step.
      sqlite3_bind_blob(select_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      int rc = sqlite3_step(select_);
      // A missing key gives SQLITE_DONE, which is no error and no hit. The size has to be read
      // before the reset ends the row.
      if (rc == SQLITE_ROW && sqlite3_column_bytes(select_, 0) > 0) ++found;
      // A statement left in the middle of a row would refuse the next key's binding.
      sqlite3_reset(select_);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlFail("select");
    }
    return exec("COMMIT");
  }

  bool scanAll(std::size_t& seen, std::uint64_t& bytes) override {
    sqlite3_stmt* scan = nullptr;
    if (!prepare("SELECT v FROM records ORDER BY k", &scan)) return false;
    seen = 0;
    bytes = 0;
    int rc;
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
      ++seen;
      bytes += static_cast<std::uint64_t>(sqlite3_column_bytes(scan, 0));
    }
    sqlite3_finalize(scan);
    // Any code but SQLITE_DONE means the scan broke off, and the counts then cover only the rows
    // before that point.
    return rc == SQLITE_DONE || sqlFail("scan");
  }

  // Outside BEGIN the connection is in autocommit mode, so the single insert is its own
  // transaction.
  bool commitOne(const BenchRecord& record) override { return insertRow(record); }

  std::uint64_t diskBytes() const override { return folderBytes(dir_); }

  void close() override {
    // Statements go before the connection, because sqlite3_close refuses while any remain.
    // Clearing the pointers lets the destructor call close() again after an explicit close, since
    // finalizing null does nothing.
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    insert_ = select_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  bool sqlFail(const char* what) { return fail(std::string(what) + ": " + sqlite3_errmsg(db_)); }
  bool exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || sqlFail(sql);
  }
  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK || sqlFail(sql);
  }
  bool insertRow(const BenchRecord& r) {
    sqlite3_bind_blob(insert_, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, r.value.data(), static_cast<int>(r.value.size()), SQLITE_STATIC);
    int rc = sqlite3_step(insert_);
    // The reset follows success and failure alike, so the statement is ready for the next record;
    // rc keeps the step's own result. A key already in the table breaks the primary key and makes
    // the insert fail.
    sqlite3_reset(insert_);
    return rc == SQLITE_DONE || sqlFail("insert");
  }

  Journal journal_;
  std::string dir_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

}  // namespace

std::unique_ptr<Peer> makeSqlitePeer(Journal journal) { return std::make_unique<SqlitePeer>(journal); }

}  // namespace quillet::bench
