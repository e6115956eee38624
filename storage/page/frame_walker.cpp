/*
 * Undoes the prefix sharing of framed records one step at a time. next() reads a flag byte and the
 * lengths it announces, checks them against the area's end, and keeps the leading bytes in head_.
 * copyTo() then joins the shared part from head_ with the tail left in the area, so the area must
 * outlive the walker.
 */
#include "storage/page/frame_walker.h"

#include <algorithm>
#include <cstring>

#include "storage/endian.h"
#include "storage/page/page_format.h"

namespace quillet::storage {
namespace pf = page_format;

int FrameWalker::next() {
  if (position_ >= end_) return pf::kErrorPlainSize;
  const std::uint8_t flag = area_[position_++];
  const std::size_t shared = flag & pf::kSharedMask;
  const std::size_t lengthBytes =
      ((flag & pf::kTotalLengthFollows) ? 2 : 0) + ((flag & pf::kKeyLengthFollows) ? 2 : 0);
  // The first record has no predecessor to take lengths or bytes from.
  if (first_ && (lengthBytes != 4 || shared != 0)) return pf::kErrorFraming;
  if (end_ - position_ < lengthBytes) return pf::kErrorPlainSize;
  std::size_t total = total_;
  std::size_t keyLength = keyLength_;
  if (flag & pf::kTotalLengthFollows) {
    total = loadLe16(area_ + position_);
    position_ += 2;
  }
  if (flag & pf::kKeyLengthFollows) {
    keyLength = loadLe16(area_ + position_);
    position_ += 2;
  }
  if (keyLength > total || total >= pf::kRecordLimit) return pf::kErrorFraming;
  if (!first_ && (shared > total || shared > total_)) return pf::kErrorFraming;
  if (end_ - position_ < total - shared) return pf::kErrorPlainSize;
  tail_ = area_ + position_;
  position_ += total - shared;
  // The shared bytes are the previous record's leading ones, already here.
  const std::size_t keep = std::min(total, std::max(keyLength, pf::kMaxShared));
  // head_ only grows, and resizing keeps the shared bytes that the next copy leaves in place.
  if (head_.size() < keep) head_.resize(keep);
  if (keep > shared) std::memcpy(head_.data() + shared, tail_, keep - shared);
  first_ = false;
  total_ = total;
  keyLength_ = keyLength;
  shared_ = shared;
  return 0;
}

void FrameWalker::copyTo(std::uint8_t* out) const {
  if (shared_ != 0) std::memcpy(out, head_.data(), shared_);
  if (total_ > shared_) std::memcpy(out + shared_, tail_, total_ - shared_);
}

}  // namespace quillet::storage
