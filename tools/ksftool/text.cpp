#include <cstdio>
#include <string>

#include "tools/ksftool/commands.h"

namespace quillet::ksftool {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Texts of the codes the storage engine reports.
const char* errorText(int code) {
  switch (code) {
    case 2: return "File Not Found";
    case 3: return "Path Not Found";
    case 4: return "Too Many Open Files";
    case 5: return "Access Denied";
    case 8: return "Insufficient Memory";
    case 32: return "File Is Already Locked";
    case 33: return "Record Not Available";
    case 36: return "Invalid Data File";
    default: return "Unknown Error";
  }
}

}  // namespace

std::string toHex(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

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

std::string describeError(int code) {
  return "error " + std::to_string(code) + " (" + errorText(code) + ")";
}

}  // namespace quillet::ksftool
