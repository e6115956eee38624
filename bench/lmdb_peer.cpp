// LMDB as a peer: default, fully synchronous environment.
#include <lmdb.h>

#include "bench/peer.h"

namespace quillet::bench {
namespace {

// 4 GiB, the upper limit of what the store may hold. The shift is done in std::size_t because 4 <<
// 30 does not fit a 32-bit int.
constexpr std::size_t kMapBytes = std::size_t{4} << 30;

// MDB_val has a non-const pointer even for input. The cast is sound here because mdb_put() and
// mdb_get() read the caller's key, and a plain put reads the value; the string must live through
// the call.
MDB_val view(const std::string& s) {
  return MDB_val{s.size(), const_cast<char*>(s.data())};
}

// Holds one environment and the handle of its unnamed database. Each operation opens its own
// transaction and ends it on each return path.
class LmdbPeer final : public Peer {
 public:
  ~LmdbPeer() override { close(); }
  std::string name() const override { return "LMDB"; }

  bool create(const std::string& dir) override {
    dir_ = dir;
    if (int rc = mdb_env_create(&env_)) return lmdbFail("env_create", rc);
    // The map size is set between creating and opening the environment, so that the map is opened
    // at its full size.
    if (int rc = mdb_env_set_mapsize(env_, kMapBytes)) return lmdbFail("set_mapsize", rc);
    if (int rc = mdb_env_open(env_, dir.c_str(), 0, 0644)) return lmdbFail("env_open", rc);
    MDB_txn* txn = nullptr;
    if (int rc = mdb_txn_begin(env_, nullptr, 0, &txn)) return lmdbFail("txn_begin", rc);
    // A null name selects the unnamed main database. The handle becomes usable by later
    // transactions once this one commits, which is why create() ends with a commit.
    if (int rc = mdb_dbi_open(txn, nullptr, 0, &dbi_)) {
      mdb_txn_abort(txn);
      return lmdbFail("dbi_open", rc);
    }
    return commit(txn);
  }

  bool insertAll(const std::vector<BenchRecord>& records) override {
    MDB_txn* txn = nullptr;
    if (int rc = mdb_txn_begin(env_, nullptr, 0, &txn)) return lmdbFail("txn_begin", rc);
    for (const BenchRecord& r : records) {
      MDB_val k = view(r.key), v = view(r.value);
      if (int rc = mdb_put(txn, dbi_, &k, &v, 0)) {
        // Aborting drops the puts made so far, so a failed batch leaves nothing behind.
        mdb_txn_abort(txn);
        return lmdbFail("put", rc);
      }
    }
    return commit(txn);
  }

  bool readEach(const std::vector<std::string>& keys, std::size_t& found) override {
    MDB_txn* txn = nullptr;
    // One read transaction serves all lookups, so its setup cost is spread over the keys and they
    // all see the same snapshot.
    if (int rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn)) return lmdbFail("txn_begin", rc);
    found = 0;
    for (const std::string& key : keys) {
      MDB_val k = view(key), v;
      if (mdb_get(txn, dbi_, &k, &v) == 0 && v.mv_size > 0) ++found;
    }
    // A read-only transaction has nothing to commit; aborting it just releases the snapshot.
    mdb_txn_abort(txn);
    return true;
  }

  bool scanAll(std::size_t& seen, std::uint64_t& bytes) override {
    MDB_txn* txn = nullptr;
    MDB_cursor* cursor = nullptr;
    if (int rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn)) return lmdbFail("txn_begin", rc);
    if (int rc = mdb_cursor_open(txn, dbi_, &cursor)) {
      mdb_txn_abort(txn);
      return lmdbFail("cursor_open", rc);
    }
    seen = 0;
    bytes = 0;
    MDB_val k, v;
    // MDB_FIRST positions the cursor on the lowest key and MDB_NEXT moves on in key order. In an
    // empty store the first call already returns non-zero and the body never runs.
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST); rc == 0;
         rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
      ++seen;
      bytes += v.mv_size;
    }
    // The cursor of a read-only transaction is not freed with the transaction, so it is closed
    // here first.
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    return true;
  }

  // A batch of one: the record is copied into a vector and gets a transaction and a commit of its
  // own.
  bool commitOne(const BenchRecord& record) override { return insertAll({record}); }

  std::uint64_t diskBytes() const override { return folderBytes(dir_); }

  void close() override {
    // Clearing the pointer lets the destructor call close() again after an explicit close.
    if (env_) mdb_env_close(env_);
    env_ = nullptr;
  }

 private:
  bool lmdbFail(const char* what, int rc) { return fail(std::string(what) + ": " + mdb_strerror(rc)); }
  // mdb_txn_commit() frees the transaction even when it fails, so callers must not abort it
  // afterwards.
  bool commit(MDB_txn* txn) {
    int rc = mdb_txn_commit(txn);
    return rc == 0 || lmdbFail("txn_commit", rc);
  }

  std::string dir_;
  MDB_env* env_ = nullptr;
  MDB_dbi dbi_ = 0;
};

}  // namespace

std::unique_ptr<Peer> makeLmdbPeer() { return std::make_unique<LmdbPeer>(); }

}  // namespace quillet::bench
