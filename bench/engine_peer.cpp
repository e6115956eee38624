// Our storage engine as the benchmark sees it: one StorageFile, opened as
// the application opens its card files (read/write, deny write).
#include <span>

#include "bench/peer.h"
#include "storage/commit/flush.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"

namespace quillet::bench {
namespace {

constexpr std::uint16_t kOpenMode =
    storage::kModeCreate | storage::open_mode::kReadWrite | storage::open_mode::kDenyWrite;

// A view without a copy: the string must outlive every use of the span.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class EnginePeer final : public Peer {
 public:
  ~EnginePeer() override { close(); }
  std::string name() const override { return "Quillet"; }

  bool create(const std::string& dir) override {
    path_ = dir + "/bench.ksf";
    storage::initStorageFile(file_);
    // Zero means success. open_ is set only afterwards, so close() does not touch a file that
    // failed to open.
    if (const int code = storage::openStorageFile(file_, path_.c_str(), nullptr, kOpenMode); code != 0)
      return fail("open: error " + std::to_string(code));
    open_ = true;
    return true;
  }

  // One flush follows the whole batch, so the figure is for bulk insertion; commitOne() flushes
  // after each single record instead.
  bool insertAll(const std::vector<BenchRecord>& records) override {
    for (const BenchRecord& r : records)
      storage::insertRecord(file_, storage::makeRecord(bytesOf(r.key), bytesOf(r.value)));
    return flushed();
  }

  bool readEach(const std::vector<std::string>& keys, std::size_t& found) override {
    found = 0;
    for (const std::string& key : keys) {
      storage::RecordPtr probe(storage::makeRecord(bytesOf(key)));
      const storage::RecordNode* r = storage::lookupRecord(file_, *probe);
      // A key counts as found only if its record also carries data, so a record with an empty
      // value is a miss.
      if (r != nullptr && r->dataLength() > 0) ++found;
    }
    return true;
  }

  bool scanAll(std::size_t& seen, std::uint64_t& bytes) override {
    seen = 0;
    bytes = 0;
    // In-page successors within a leaf; a search by key copy between leaves.
    storage::RecordPtr key(storage::newRecord(0, 0));
    // The scan starts from an empty key, and the search for its successor yields the first record.
    storage::RecordNode* r = storage::findNext(file_, *key);
    while (r != nullptr) {
      ++seen;
      bytes += r->dataLength();
      storage::RecordNode* next = storage::inPageSuccessor(r);
      if (next == nullptr) {
        // The key is copied out of the last record of the leaf, and the search for the next record
        // starts from that copy. When this search also returns null, the scan is over.
        key.reset(storage::keyCopy(*r));
        next = storage::findNext(file_, *key);
      }
      r = next;
    }
    return true;
  }

  bool commitOne(const BenchRecord& record) override {
    storage::insertRecord(file_, storage::makeRecord(bytesOf(record.key), bytesOf(record.value)));
    return flushed();
  }

  // Measures the whole folder that holds the file, so other files the engine keeps there are
  // counted too.
  std::uint64_t diskBytes() const override { return folderBytes(path_.substr(0, path_.rfind('/'))); }

  // May be called more than once: the destructor calls it again after an explicit close, and open_
  // makes the second call do nothing.
  void close() override {
    if (open_) storage::closeStorageFile(file_);
    open_ = false;
  }

 private:
  bool flushed() {
    const int code = storage::release(file_);
    return code == 0 || fail("flush: error " + std::to_string(code));
  }

  std::string path_;
  storage::StorageFile file_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Peer> makeEnginePeer() { return std::make_unique<EnginePeer>(); }

}  // namespace quillet::bench
