// 64-bit FNV-1a: a quick hash that is the same on every machine and in
// every run, for names and change digests (not for anything an adversary
// chooses to collide).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::base {

constexpr std::uint64_t fnv1a64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // the FNV offset basis
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // the FNV prime
  }
  return hash;
}

// The hash as 16 lower-case hex digits.
inline std::string fnv1a64Hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t hash = fnv1a64(text);
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

}  // namespace quillet::base
