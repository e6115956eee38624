// Reads the framed records of a plain record area in key order without
// building records: each step leaves the current record's lengths, its tail
// in the area and its leading bytes (its key, and all that the next record
// may share with it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillet::storage {

class FrameWalker {
 public:
  FrameWalker(const std::uint8_t* area, std::size_t position, std::size_t end)
      : area_(area), position_(position), end_(end) {}

  // Steps to the next record: 0, or the codec's error code for damaged framing.
  [[nodiscard]] int next();

  [[nodiscard]] std::size_t totalLength() const { return total_; }
  [[nodiscard]] std::size_t keyLength() const { return keyLength_; }
  [[nodiscard]] std::span<const std::uint8_t> key() const { return {head_.data(), keyLength_}; }
  // Writes the record's totalLength() bytes.
  void copyTo(std::uint8_t* out) const;
  // Just past the current record.
  [[nodiscard]] std::size_t position() const { return position_; }

 private:
  const std::uint8_t* area_;
  std::size_t position_;
  std::size_t end_;
  bool first_ = true;
  std::size_t total_ = 0;
  std::size_t keyLength_ = 0;
  std::size_t shared_ = 0;
  const std::uint8_t* tail_ = nullptr;
  std::vector<std::uint8_t> head_;
};

}  // namespace quillet::storage
