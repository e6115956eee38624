// The optional whole-file cipher of a keyed page file.
//
// A password yields a 64-byte key block. Every transfer of an enciphered
// file is a whole number of 64-byte blocks; each block is enciphered on its
// own before it is written and deciphered after it is read. Deciphering
// exactly inverts enciphering, and the key block depends only on the
// password, so every copy of the program reads every other's files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::storage {

inline constexpr std::size_t kCipherBlockSize = 64;
using KeyBlock = std::array<std::uint8_t, kCipherBlockSize>;

// The key block of `password` (the bytes before any terminating zero).
KeyBlock deriveKeyBlock(std::string_view password);

// Encipher / decipher one 64-byte block in place.
void encipherBlock(std::uint8_t* block, const KeyBlock& key);
void decipherBlock(std::uint8_t* block, const KeyBlock& key);

}  // namespace quillet::storage
