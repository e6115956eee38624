// The page hash of a StorageFile: cached PageBuffers by page number, in a
// power-of-two number of buckets that doubles whenever the pages outnumber
// the buckets and halves when they fill less than an eighth, so a lookup
// stays short from a handful of clean pages up to the hundred thousand
// modified pages of a bulk load.
#pragma once

#include <cstdint>
#include <vector>

namespace quillet::storage {

struct PageBuffer;

class PageHash {
 public:
  PageHash();

  [[nodiscard]] PageBuffer* find(std::int32_t n) const;
  // New buffers go to the front of their bucket.
  void insert(PageBuffer& page);
  void remove(PageBuffer& page);
  // Forgets every page (the caller owns and frees them).
  void clear();

  [[nodiscard]] std::uint32_t size() const { return count_; }
  [[nodiscard]] const std::vector<PageBuffer*>& buckets() const { return buckets_; }

 private:
  [[nodiscard]] std::size_t bucketOf(std::int32_t n) const;
  void resize(int bits);

  std::vector<PageBuffer*> buckets_;
  std::uint32_t count_ = 0;
  int bits_ = 0;
};

}  // namespace quillet::storage
