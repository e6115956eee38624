#include "storage/cache/page_hash.h"

#include "storage/cache/page_cache.h"

namespace quillet::storage {
namespace {

constexpr int kInitialBits = 8;

}  // namespace

PageHash::PageHash() { clear(); }

// Page numbers of one region step by its page size, so the number is mixed
// before its top bits pick the bucket.
std::size_t PageHash::bucketOf(std::int32_t n) const {
  return (static_cast<std::uint32_t>(n) * 2654435761u) >> (32 - bits_);
}

PageBuffer* PageHash::find(std::int32_t n) const {
  for (PageBuffer* p = buckets_[bucketOf(n)]; p != nullptr; p = p->hashNext)
    if (p->pageNumber == n) return p;
  return nullptr;
}

void PageHash::insert(PageBuffer& page) {
  if (count_ >= buckets_.size()) resize(bits_ + 1);
  PageBuffer*& head = buckets_[bucketOf(page.pageNumber)];
  page.hashNext = head;
  head = &page;
  ++count_;
}

void PageHash::remove(PageBuffer& page) {
  PageBuffer** link = &buckets_[bucketOf(page.pageNumber)];
  while (*link != nullptr && *link != &page) link = &(*link)->hashNext;
  if (*link == nullptr) return;
  *link = page.hashNext;
  page.hashNext = nullptr;
  --count_;
  // Shrinks again after a large commit: a sparse table costs a cache miss
  // for every lookup.
  if (bits_ > kInitialBits && count_ < buckets_.size() / 8) resize(bits_ - 1);
}

void PageHash::clear() {
  bits_ = kInitialBits;
  buckets_.assign(std::size_t{1} << bits_, nullptr);
  count_ = 0;
}

void PageHash::resize(int bits) {
  std::vector<PageBuffer*> old(std::size_t{1} << bits, nullptr);
  old.swap(buckets_);
  bits_ = bits;
  for (PageBuffer* p : old) {
    while (p != nullptr) {
      PageBuffer* next = p->hashNext;
      PageBuffer*& bucket = buckets_[bucketOf(p->pageNumber)];
      p->hashNext = bucket;
      bucket = p;
      p = next;
    }
  }
}

}  // namespace quillet::storage
