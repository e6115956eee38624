// Byte order and bounds-checked byte readers and writers.
//
// Stored integers are little-endian except inside keys, where they are most
// significant byte first so that key bytes sort numerically. Every format
// encodes and decodes through these helpers; structs are never copied to or
// from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::base {


constexpr std::uint16_t loadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t loadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::uint16_t loadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
constexpr std::uint32_t loadBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

constexpr void storeLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void storeLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr void storeBe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
constexpr void storeBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The first `n` bytes (at most 8) as a little-endian number.
constexpr std::uint64_t loadLe(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

// Appends to any container of bytes (a vector, a basic_string of uint8_t).
template <class Bytes>
void appendLe16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
template <class Bytes>
void appendLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
template <class Bytes>
void appendBe16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
template <class Bytes>
void appendBe32(Bytes& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads fields in order from a byte range. A read past the end yields zero,
// leaves the position unchanged and latches truncated(); callers check the
// latch once after a group of reads.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8() { return take(1) ? bytes_[pos_ - 1] : 0; }
  std::uint16_t le16() { return take(2) ? loadLe16(&bytes_[pos_ - 2]) : 0; }
  std::uint32_t le32() { return take(4) ? loadLe32(&bytes_[pos_ - 4]) : 0; }
  std::uint16_t be16() { return take(2) ? loadBe16(&bytes_[pos_ - 2]) : 0; }
  std::uint32_t be32() { return take(4) ? loadBe32(&bytes_[pos_ - 4]) : 0; }

  // The next n bytes, or an empty span (and truncated) when fewer remain.
  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (!take(n)) return {};
    return bytes_.subspan(pos_ - n, n);
  }
  bool skip(std::size_t n) { return take(n); }

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool truncated() const { return truncated_; }

 private:
  bool take(std::size_t n) {
    if (truncated_ || n > bytes_.size() - pos_) {
      truncated_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool truncated_ = false;
};

// Writes fields in order into a byte range. A write that does not fit writes
// nothing and latches overflowed().
class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  void u8(std::uint8_t v) {
    if (std::uint8_t* p = take(1)) *p = v;
  }
  void le16(std::uint16_t v) {
    if (std::uint8_t* p = take(2)) storeLe16(p, v);
  }
  void le32(std::uint32_t v) {
    if (std::uint8_t* p = take(4)) storeLe32(p, v);
  }
  void be16(std::uint16_t v) {
    if (std::uint8_t* p = take(2)) storeBe16(p, v);
  }
  void be32(std::uint32_t v) {
    if (std::uint8_t* p = take(4)) storeBe32(p, v);
  }
  void bytes(std::span<const std::uint8_t> v) {
    if (std::uint8_t* p = take(v.size())) {
      for (std::size_t i = 0; i < v.size(); ++i) p[i] = v[i];
    }
  }

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool overflowed() const { return overflowed_; }

 private:
  std::uint8_t* take(std::size_t n) {
    if (overflowed_ || n > bytes_.size() - pos_) {
      overflowed_ = true;
      return nullptr;
    }
    pos_ += n;
    return bytes_.data() + (pos_ - n);
  }

  std::span<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool overflowed_ = false;
};

}  // namespace quillet::base
