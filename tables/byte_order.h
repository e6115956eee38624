// Little- and big-endian helpers for the bytes the table layer stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::tables {

using Bytes = std::basic_string<uint8_t>;

// Shifts pick the bytes by value, so the stored order does not depend on the host's byte order:
// 0x1234 goes out as 34 12.
inline void appendU16Le(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void appendU32Le(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// High byte first, so comparing two stored values byte by byte agrees with their numeric order: 00
// FF sorts before 01 00.
inline void appendU16Be(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

inline void appendU32Be(Bytes& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint16_t readU16Le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The bytes are widened before the shift, since p[3] << 24 in int could reach the sign bit.
inline uint32_t readU32Le(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline uint16_t readU16Be(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t readU32Be(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace quillet::tables
