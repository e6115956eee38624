// The block and the key are read as sixteen little-endian 32-bit words.
// Step j (0..15) mixes block word j with key word j and with a partner
// block word chosen by the key (never word j itself):
//   b[j] = rotl((b[j] ^ b[p(j)]) + k[j], s(j))
// Since step j changes only b[j], undoing the steps in reverse order sees
// the same partner values and recovers every word.
#include "storage/os/cipher.h"

#include <bit>

#include "storage/endian.h"

namespace quillet::storage {
namespace {

constexpr int kWords = 16;

// Slot of key-block position i: an odd multiplier makes it a permutation.
constexpr std::size_t permutedSlot(std::size_t i) { return (i * 37 + 11) % kCipherBlockSize; }

struct Words {
  std::uint32_t w[kWords];
};

Words load(const std::uint8_t* bytes) {
  Words out;
  for (int i = 0; i < kWords; ++i) out.w[i] = loadLe32(bytes + 4 * i);
  return out;
}

void store(const Words& words, std::uint8_t* bytes) {
  for (int i = 0; i < kWords; ++i) storeLe32(bytes + 4 * i, words.w[i]);
}

int partner(int j, std::uint32_t k) { return (j + 1 + static_cast<int>(k % (kWords - 1))) % kWords; }
int rotation(std::uint32_t k) { return static_cast<int>((k >> 8) % 31) + 1; }

}  // namespace

void encipherBlock(std::uint8_t* block, const KeyBlock& key) {
  Words b = load(block);
  const Words k = load(key.data());
  for (int j = 0; j < kWords; ++j) {
    b.w[j] = std::rotl((b.w[j] ^ b.w[partner(j, k.w[j])]) + k.w[j], rotation(k.w[j]));
  }
  store(b, block);
}

void decipherBlock(std::uint8_t* block, const KeyBlock& key) {
  Words b = load(block);
  const Words k = load(key.data());
  for (int j = kWords - 1; j >= 0; --j) {
    b.w[j] = (std::rotr(b.w[j], rotation(k.w[j])) - k.w[j]) ^ b.w[partner(j, k.w[j])];
  }
  store(b, block);
}

KeyBlock deriveKeyBlock(std::string_view password) {
  password = password.substr(0, password.find('\0'));
  // The password bytes and their terminating zero, taken cyclically from the
  // second byte on.
  const std::size_t cycle = password.size() + 1;
  auto passwordByte = [&](std::size_t n) -> std::uint8_t {
    const std::size_t at = n % cycle;
    return at < password.size() ? static_cast<std::uint8_t>(password[at]) : 0;
  };
  KeyBlock key{};
  for (std::size_t i = 0; i < kCipherBlockSize; ++i) {
    key[permutedSlot(i)] = static_cast<std::uint8_t>(i + passwordByte(i + 1));
  }
  for (int pass = 0; pass < 2; ++pass) {
    const KeyBlock self = key;
    encipherBlock(key.data(), self);
  }
  return key;
}

}  // namespace quillet::storage
