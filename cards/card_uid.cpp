/*
 * Makes a UUID text by filling 16 bytes from getrandom(), fixing the version and variant bits, and
 * writing hex after the prefix.
 */
#include "cards/card_uid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quillet::cards {

namespace {

void fillRandom(std::array<std::uint8_t, 16>& bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    // A call may deliver fewer bytes than asked, so the loop continues from what it has.
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fputs("quillet: the system's random source failed; no card UID can be made\n", stderr);
      std::abort();
    }
    got += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string MintUid() {
  std::array<std::uint8_t, 16> b{};
  fillRandom(b);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(kMintedUidPrefix);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

}  // namespace quillet::cards
