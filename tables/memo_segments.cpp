#include "tables/memo_segments.h"

#include <algorithm>

#include "tables/error_codes.h"
#include "tables/oem.h"
#include "tables/record_store.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {

namespace {

// Binary memos keep their bytes even in a table with the OEM attribute.
bool translated(const MemoInfo& memo, bool oem) { return oem && !(memo.flags & kMemoBinary); }

// Segment number of a memo segment key.
uint16_t segmentNumber(const Bytes& key) { return base::loadBe16(key.data() + kMemoKeySize - 2); }

void writeMemo(RecordStore& store, const TableNumber& t, uint32_t r, uint8_t i,
               const std::vector<Bytes>& segments, bool existing) {
  // No lookup is made here, so the caller must be sure that the record has no segments yet.
  if (!existing) {
    for (size_t s = 0; s < segments.size(); ++s)
      store.insert(memoSegmentKey(t, r, i, static_cast<uint16_t>(s)), segments[s]);
    return;
  }
  // Walk the stored segments of memo i alongside the new ones.
  const Bytes prefix = memoSegmentPrefix(t, r, i);
  std::optional<StoredRecord> stored = nextWithPrefix(store, prefix, prefix);
  auto dropStored = [&] {
    store.erase(stored->key);
    stored = nextWithPrefix(store, stored->key, prefix);
  };
  // With segments 0, 1 and 2 stored and two new ones of which only the second differs, 0 is kept,
  // 1 is erased and inserted anew, and 2 falls to the final loop.
  for (size_t s = 0; s < segments.size(); ++s) {
    Bytes key = memoSegmentKey(t, r, i, static_cast<uint16_t>(s));
    while (stored && stored->key.size() == kMemoKeySize && segmentNumber(stored->key) < s) dropStored();
    if (stored && stored->key == key) {
      if (stored->data == segments[s]) {
        stored = nextWithPrefix(store, stored->key, prefix);
        continue;
      }
      dropStored();
    }
    store.insert(key, segments[s]);
  }
  while (stored) dropStored();
}

}  // namespace

std::vector<Bytes> memoSegments(const MemoInfo& memo, bool oem) {
  Bytes bytes;
  size_t first = kMemoSegmentSize;
  if (memo.flags & kMemoBlob) {
    if (memo.blob.empty()) return {};
    base::appendLe32(bytes, static_cast<uint32_t>(memo.blob.size()));
    bytes += memo.blob;
    if (translated(memo, oem)) ansiToOem(bytes.data() + kBlobLengthSize, memo.blob.size());
    first += kBlobLengthSize;
  } else {
    size_t end = memo.buffer.find_last_not_of(uint8_t{' '});
    if (end == Bytes::npos) return {};
    bytes.assign(memo.buffer, 0, end + 1);
    if (translated(memo, oem)) ansiToOem(bytes.data(), bytes.size());
  }
  std::vector<Bytes> segments;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = std::min(segments.empty() ? first : kMemoSegmentSize, bytes.size() - at);
    segments.push_back(bytes.substr(at, n));
    at += n;
  }
  return segments;
}

// Memos are written one after another, so when one is refused for its size, those before it are
// already stored.
uint16_t writeMemos(RecordStore& store, const TableNumber& t, uint32_t r,
                    const std::vector<MemoInfo>& memos, bool existing, bool oem) {
  for (size_t i = 0; i < memos.size(); ++i) {
    std::vector<Bytes> segments = memoSegments(memos[i], oem);
    // Segment numbers are 16 bits: a blob beyond 65,536 segments cannot be kept.
    if (segments.size() > 0x10000) return kAccessDenied;
    writeMemo(store, t, r, static_cast<uint8_t>(i), segments, existing);
  }
  return kOk;
}

void readMemos(RecordStore& store, const TableNumber& t, uint32_t r, std::vector<MemoInfo>& memos,
               bool oem) {
  for (size_t i = 0; i < memos.size(); ++i) {
    MemoInfo& memo = memos[i];
    const Bytes prefix = memoSegmentPrefix(t, r, static_cast<uint8_t>(i));
    Bytes bytes;
    for (auto seg = nextWithPrefix(store, prefix, prefix); seg;
         seg = nextWithPrefix(store, seg->key, prefix))
      bytes += seg->data;
    if (memo.flags & kMemoBlob) {
      // A damaged length never makes the blob larger than the bytes stored.
      uint32_t length = bytes.size() >= kBlobLengthSize ? base::loadLe32(bytes.data()) : 0;
      size_t available = bytes.size() >= kBlobLengthSize ? bytes.size() - kBlobLengthSize : 0;
      memo.blob.assign(bytes, std::min<size_t>(kBlobLengthSize, bytes.size()),
                       std::min<size_t>(length, available));
      if (translated(memo, oem)) oemToAnsi(memo.blob.data(), memo.blob.size());
    } else {
      size_t n = std::min(bytes.size(), memo.buffer.size());
      std::copy_n(bytes.begin(), n, memo.buffer.begin());
      std::fill(memo.buffer.begin() + n, memo.buffer.end(), uint8_t{' '});
      if (translated(memo, oem)) oemToAnsi(memo.buffer.data(), n);
    }
  }
}

void deleteMemos(RecordStore& store, const TableNumber& t, uint32_t r) {
  // Without a memo number the prefix spans all memos of the record. Each round searches from the
  // prefix again, since the segment just found has been erased.
  const Bytes prefix = memoSegmentPrefix(t, r);
  for (auto seg = nextWithPrefix(store, prefix, prefix); seg;
       seg = nextWithPrefix(store, prefix, prefix))
    store.erase(seg->key);
}

}  // namespace quillet::tables
