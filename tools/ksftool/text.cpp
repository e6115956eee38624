/*
 * Converts between bytes and hex text, and words error codes for messages. Hex is written in lower
 * case and read in either case.
 */
#include <cstdio>
#include <string>

#include "tables/error_state.h"
#include "tools/ksftool/commands.h"

namespace quillet::ksftool {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string toHex(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high half comes first, so 0x3f gives "3f".
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Empty text is accepted and gives no bytes. After a bad digit out keeps the bytes already read:
// "12zz" leaves 0x12 in it and returns false.
bool fromHex(const std::string& text, std::vector<std::uint8_t>& out) {
  out.clear();
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hexDigit(text[i]);
    const int lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

// The number is printed in full, while its text is looked up by the low 16 bits.
std::string describeError(int code) {
  // The texts the table layer posts for the same codes.
  return "error " + std::to_string(code) + " (" + tables::errorTextFor(static_cast<std::uint16_t>(code)) + ")";
}

}  // namespace quillet::ksftool
