/*
 * Checks that a block enciphered in place under a password's key block deciphers back to itself,
 * that the key block follows the password alone, and that fixed inputs give fixed bytes.
 */
#include "storage/os/cipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace quillet::storage {
namespace {

// Two digits a byte, so buf holds them and the ending zero; a failed comparison then prints
// readable text.
std::string hex(const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  char buf[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

TEST(CipherTest, DecipherInvertsEncipher) {
  // The fixed seed gives the same blocks on every run, so a failure can be repeated.
  std::mt19937 random(20261222);
  for (const char* password : {"a", "secret", "a much longer password than sixty-four bytes, to wrap past the key"}) {
    SCOPED_TRACE(password);
    const KeyBlock key = deriveKeyBlock(password);
    for (int round = 0; round < 50; ++round) {
      std::uint8_t block[kCipherBlockSize], original[kCipherBlockSize];
      for (auto& b : block) b = static_cast<std::uint8_t>(random());
      // The first round replaces the random bytes with zeros, to cover a block without variety.
      if (round == 0) std::fill(std::begin(block), std::end(block), 0);
      std::copy(std::begin(block), std::end(block), original);
      encipherBlock(block, key);
      // Guards against a cipher that does nothing, which would pass the round trip below. Reading
      // 64 bytes needs kCipherBlockSize to be at least 64.
      EXPECT_NE(hex(block, 64), hex(original, 64));
      decipherBlock(block, key);
      EXPECT_EQ(hex(block, 64), hex(original, 64));
    }
  }
}

TEST(CipherTest, KeyBlockDependsOnlyOnThePassword) {
  EXPECT_EQ(deriveKeyBlock("secret"), deriveKeyBlock("secret"));
  // The explicit length 11 (6 letters, the zero, 4 letters) keeps the tail in the string.
  EXPECT_EQ(deriveKeyBlock("secret"), deriveKeyBlock(std::string("secret\0tail", 11)))
      << "the password ends at its terminating zero";
  EXPECT_NE(deriveKeyBlock("secret"), deriveKeyBlock("Secret"));
  EXPECT_NE(deriveKeyBlock("secret"), deriveKeyBlock("secreu"));
  EXPECT_NE(deriveKeyBlock("ab"), deriveKeyBlock("ba"));

  // Equal blocks, so a difference can come only from the keys.
  std::uint8_t a[kCipherBlockSize] = {}, b[kCipherBlockSize] = {};
  encipherBlock(a, deriveKeyBlock("one"));
  encipherBlock(b, deriveKeyBlock("two"));
  EXPECT_NE(hex(a, 64), hex(b, 64));
}

// Files enciphered by one build must open in every other: these bytes are
// part of the file format.
TEST(CipherTest, KnownAnswers) {
  const KeyBlock key = deriveKeyBlock("secret");
  EXPECT_EQ(hex(key.data(), 16), "99223693234f61073a63808a8ac39b7e");
  std::uint8_t block[kCipherBlockSize];
  for (std::size_t i = 0; i < kCipherBlockSize; ++i) block[i] = static_cast<std::uint8_t>(i);
  encipherBlock(block, key);
  EXPECT_EQ(hex(block, 16), "dc96a3b53ced35ce53690e52e776fa09");
}

}  // namespace
}  // namespace quillet::storage
