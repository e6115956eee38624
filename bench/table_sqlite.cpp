// SQLite as the table-level peer: one row per card version with the 16
// fields as columns (texts without their trailing blanks), an index on
// (created date, created time, deleted), and the same durability as the card
// file (full sync, in the rollback journal or the write-ahead log).
#include <sqlite3.h>

#include <cstring>

#include "bench/card_store.h"
#include "bench/peer.h"
#include "bench/sqlite_journal.h"

namespace quillet::bench {

namespace {

// Column order is shared by three places: the INSERT has one placeholder for each of these 14
// columns, add() binds them in this order, and load() reads them by position. A column added or
// moved here has to change in all of them.
constexpr const char* kColumns =
    "deleted INTEGER, createddate INTEGER, createdtime INTEGER, changeddate INTEGER, "
    "changedtime INTEGER, namekey TEXT, companykey TEXT, lastname TEXT, firstname TEXT, "
    "company TEXT, listbycompany INTEGER, phones TEXT, category TEXT, contents TEXT";

// Rows are versions: save() marks the old row deleted and adds a new one, so rowid order is the
// order of writing. The three member statements are prepared once in create() and reused, which
// obliges each user to reset its statement after stepping it.
class SqliteCards : public CardStore {
 public:
  explicit SqliteCards(Journal journal) : journal_(journal) {}
  ~SqliteCards() override { close(); }
  std::string name() const override { return journalName("sqlite", journal_); }

  bool create(const std::string& dir) override {
    dir_ = dir;
    if (sqlite3_open((dir + "/cards.sqlite").c_str(), &db_) != SQLITE_OK) return sqlFail("open");
    std::string table = std::string("CREATE TABLE cards(") + kColumns + ")";
    // The chain stops at the first failure and its order matters, since the index and the prepared
    // statements need the table to exist. The SELECT puts rowid in column 0, so the card's fields
    // start at column 1 there.
    return exec(journalPragma(journal_).c_str()) && exec("PRAGMA synchronous=FULL") &&
           exec(table.c_str()) &&
           exec("CREATE INDEX createdkey ON cards(createddate, createdtime, deleted)") &&
           prepare("INSERT INTO cards VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", &insert_) &&
           prepare("SELECT rowid, * FROM cards WHERE createddate=? AND createdtime=? AND deleted=? "
                   "ORDER BY rowid LIMIT 1",
                   &select_) &&
           prepare("UPDATE cards SET deleted=1 WHERE rowid=?", &update_);
  }

  bool addAll(const std::vector<cards::CardRecord>& cards) override {
    // One transaction around all inserts means one commit to sync for the whole batch instead of
    // one for each row.
    if (!exec("BEGIN")) return false;
    for (const cards::CardRecord& c : cards)
      if (!add(c)) return false;
    return exec("COMMIT");
  }

  // In one read transaction, as the engine's reads take no locks.
  bool readEach(const std::vector<cards::CardRecord>& cards, std::size_t& found) override {
    if (!exec("BEGIN")) return false;
    for (const cards::CardRecord& c : cards) {
      cards::CardRecord r;
      // Rowids that SQLite assigns in this table start at 1, so a result above 0 means a row was
      // found. The count is added to what the caller passed in.
      if (find(c.created(), r) > 0 && r.created() == c.created()) ++found;
    }
    return exec("COMMIT");
  }

  bool scan(std::size_t& seen) override {
    sqlite3_stmt* all = nullptr;
    // There is no filter on deleted, so replaced versions are counted along with live ones. Each
    // row is decoded in full into the same record.
    if (!prepare("SELECT * FROM cards ORDER BY rowid", &all)) return false;
    cards::CardRecord r;
    while (sqlite3_step(all) == SQLITE_ROW) {
      load(all, 0, r);
      ++seen;
    }
    sqlite3_finalize(all);
    return true;
  }

  // Only the created stamp of the card passed in is used; the new version is the stored row with
  // its changed stamp replaced. With rows 1 to 7 and the live version in row 3, row 3 is marked
  // deleted and row 8 is added, both in one transaction.
  bool save(const cards::CardRecord& card, cards::Stamp changed) override {
    if (!exec("BEGIN")) return false;
    cards::CardRecord r;
    sqlite3_int64 rowid = find(card.created(), r);
    if (rowid <= 0) return fail("card not found");
    sqlite3_bind_int64(update_, 1, rowid);
    bool updated = sqlite3_step(update_) == SQLITE_DONE;
    sqlite3_reset(update_);
    if (!updated) return sqlFail("update");
    r.setChanged(changed);
    // The record was loaded before the UPDATE, so its DELETED is still 0 and the added row becomes
    // the live version.
    return add(r) && exec("COMMIT");
  }

  std::uint64_t diskBytes() const override { return folderBytes(dir_); }

  void close() override {
    // Statements go first because sqlite3_close() refuses a connection that still has unfinalized
    // ones. Finalizing a null pointer does nothing, so with the pointers cleared the destructor
    // can follow an explicit close().
    for (sqlite3_stmt** s : {&insert_, &select_, &update_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  // The text without its trailing blanks; load() pads it again.
  template <size_t N>
  void bindText(int column, const char (&field)[N]) {
    std::size_t n = N;
    while (n > 0 && field[n - 1] == ' ') --n;
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the field must stay in
    // place and unchanged until add() has stepped the statement. An 8-byte field holding "Smith"
    // and three blanks is stored as 5 bytes; an all-blank one becomes an empty text, not NULL.
    sqlite3_bind_text(insert_, column, field, static_cast<int>(n), SQLITE_STATIC);
  }

  bool add(const cards::CardRecord& c) {
    int i = 1;
    sqlite3_bind_int(insert_, i++, c.DELETED);
    for (int32_t v : {int32_t{c.CREATEDDATE}, int32_t{c.CREATEDTIME}, int32_t{c.CHANGEDDATE},
                      int32_t{c.CHANGEDTIME}})
      sqlite3_bind_int(insert_, i++, v);
    bindText(i++, c.NAMEKEY);
    bindText(i++, c.COMPANYKEY);
    bindText(i++, c.LASTNAME);
    bindText(i++, c.FIRSTNAME);
    bindText(i++, c.COMPANY);
    sqlite3_bind_int(insert_, i++, c.LISTBYCOMPANY);
    bindText(i++, c.PHONES);
    bindText(i++, c.CATEGORY);
    bindText(i++, c.CONTENTS);
    bool done = sqlite3_step(insert_) == SQLITE_DONE;
    // A statement that has been stepped takes no new bindings until it is reset, so this runs on
    // failure too.
    sqlite3_reset(insert_);
    return done || sqlFail("insert");
  }

  template <size_t N>
  static void column(sqlite3_stmt* s, int i, char (&field)[N]) {
    // The pointer belongs to SQLite and lasts only until the statement is stepped or reset, so the
    // bytes are copied out at once. Blanks are laid down first: a null pointer leaves the field
    // blank, and a longer value is cut to N bytes.
    const void* text = sqlite3_column_blob(s, i);
    int n = sqlite3_column_bytes(s, i);
    std::memset(field, ' ', N);
    if (text) std::memcpy(field, text, std::min<size_t>(N, static_cast<size_t>(n)));
  }

  // The number of the column holding the first field is `at`: 0 for a plain SELECT *, 1 when rowid
  // comes before it.
  static void load(sqlite3_stmt* s, int at, cards::CardRecord& r) {
    r.DELETED = static_cast<unsigned char>(sqlite3_column_int(s, at));
    r.CREATEDDATE = sqlite3_column_int(s, at + 1);
    r.CREATEDTIME = sqlite3_column_int(s, at + 2);
    r.CHANGEDDATE = sqlite3_column_int(s, at + 3);
    r.CHANGEDTIME = sqlite3_column_int(s, at + 4);
    column(s, at + 5, r.NAMEKEY);
    column(s, at + 6, r.COMPANYKEY);
    column(s, at + 7, r.LASTNAME);
    column(s, at + 8, r.FIRSTNAME);
    column(s, at + 9, r.COMPANY);
    r.LISTBYCOMPANY = static_cast<unsigned char>(sqlite3_column_int(s, at + 10));
    column(s, at + 11, r.PHONES);
    column(s, at + 12, r.CATEGORY);
    column(s, at + 13, r.CONTENTS);
  }

  // The rowid of the live version with this created stamp (0 when none).
  sqlite3_int64 find(cards::Stamp created, cards::CardRecord& r) {
    sqlite3_bind_int(select_, 1, created.date);
    sqlite3_bind_int(select_, 2, created.time);
    // Binding 0 for deleted restricts the match to live versions, and the three conditions
    // together are the columns of the createdkey index.
    sqlite3_bind_int(select_, 3, 0);
    sqlite3_int64 rowid = 0;
    if (sqlite3_step(select_) == SQLITE_ROW) {
      rowid = sqlite3_column_int64(select_, 0);
      load(select_, 1, r);
    }
    // The reset comes after load() has copied the texts, because it ends the life of the column
    // pointers. When no row matched, the caller's record is left as it was.
    sqlite3_reset(select_);
    return rowid;
  }

  // SQLite's message describes the latest call on the connection, so this must run before another
  // call replaces it.
  bool sqlFail(const char* what) { return fail(std::string(what) + ": " + sqlite3_errmsg(db_)); }
  bool exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || sqlFail(sql);
  }
  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK || sqlFail(sql);
  }

  Journal journal_;
  std::string dir_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
};

}  // namespace

std::unique_ptr<CardStore> makeSqliteCardStore(Journal journal) { return std::make_unique<SqliteCards>(journal); }

}  // namespace quillet::bench
