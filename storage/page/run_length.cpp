#include "storage/page/run_length.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace quillet::storage {
namespace {

std::size_t putNumber(std::uint8_t* out, std::size_t value) {
  std::size_t n = 0;
  while (value >= 0x80) {
    out[n++] = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  out[n++] = static_cast<std::uint8_t>(value);
  return n;
}

// Reads one number at in[pos...]; false when it is cut off or exceeds `limit`.
bool getNumber(std::span<const std::uint8_t> in, std::size_t& pos, std::size_t limit,
               std::size_t& value) {
  value = 0;
  for (unsigned shift = 0; pos < in.size(); shift += 7) {
    const std::uint8_t byte = in[pos++];
    if (shift > 28) return false;
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (value > limit) return false;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The first position from j on whose byte is not c, or n; eight bytes at a
// time, since a record area is mostly long runs of blanks.
std::size_t runEnd(const std::uint8_t* in, std::size_t j, std::size_t n, std::uint8_t c) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101ULL * c;
    for (; n - j >= 8; j += 8) {
      std::uint64_t word;
      std::memcpy(&word, in + j, 8);
      if (const std::uint64_t differs = word ^ pattern; differs != 0)
        return j + static_cast<std::size_t>(std::countr_zero(differs) / 8);
    }
  }
  while (j != n && in[j] == c) ++j;
  return j;
}

// The first position from i on where four equal bytes begin, or n. Eight
// bytes at a time: x marks each byte equal to its successor, and a run
// begins where three such marks follow each other; the five positions of a
// word whose marks all lie inside it are tried at once.
std::size_t runStart(const std::uint8_t* in, std::size_t i, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t firstFive = 0x0000008080808080ULL;
    for (; n - i >= 8; i += 5) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      const std::uint64_t x = word ^ (word >> 8);
      const std::uint64_t equal = ~(((x & low7) + low7) | x | low7);  // 0x80 where x's byte is 0
      if (const std::uint64_t runs = equal & (equal >> 8) & (equal >> 16) & firstFive; runs != 0)
        return i + static_cast<std::size_t>(std::countr_zero(runs) / 8);
    }
  }
  for (; n - i >= 4; ++i)
    if (in[i] == in[i + 1] && in[i] == in[i + 2] && in[i] == in[i + 3]) return i;
  return n;
}

}  // namespace

std::size_t compressRecords(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  std::size_t i = 0, lit = 0, o = 0;
  bool coded = false;
  // Each run found begins a maximal run: the first from lit on, or the byte
  // after a run, which differs from it.
  while ((i = runStart(in, i, n)) != n) {
    const std::size_t j = runEnd(in, i + 4, n, in[i]);
    const std::size_t literal = i + 1 - lit;  // the run's first byte ends the literal
    o += putNumber(out + o, literal);
    std::memcpy(out + o, in + lit, literal);
    o += literal;
    o += putNumber(out + o, j - i - 1);
    lit = i = j;
    coded = true;
  }
  if (!coded) return n;
  o += putNumber(out + o, n - lit);
  if (n != lit) std::memcpy(out + o, in + lit, n - lit);
  return o + (n - lit);
}

bool expandRecords(std::span<std::uint8_t> out, std::span<const std::uint8_t> in) {
  std::size_t produced = 0, pos = 0;
  while (true) {
    std::size_t literal = 0;
    if (!getNumber(in, pos, out.size() - produced, literal)) return false;
    if (literal > in.size() - pos) return false;
    if (literal != 0) std::memcpy(out.data() + produced, in.data() + pos, literal);
    pos += literal;
    produced += literal;
    if (produced == out.size()) return true;
    std::size_t repeat = 0;
    if (!getNumber(in, pos, out.size() - produced, repeat)) return false;
    if (repeat != 0) {
      if (produced == 0) return false;
      std::memset(out.data() + produced, out[produced - 1], repeat);
      produced += repeat;
    }
    if (produced == out.size()) return true;
  }
}

}  // namespace quillet::storage
