#include "dav/resource_name.h"

#include <cstdint>

#include "base/ascii.h"

namespace quillet::dav {
namespace {

// Leaves room for the hash and ".vcf" inside the 255 bytes a file name may
// have on the servers that store each resource as a file.
constexpr std::size_t kMaxSafeBytes = 200;
constexpr std::string_view kExtension = ".vcf";
constexpr std::string_view kUuidUrnPrefix = "urn:uuid:";

bool isSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '@' || c == '+';
}

// 64-bit FNV-1a: stable across runs and machines, which is all a name needs.
std::string hashText(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

}  // namespace

std::string resourceNameForUid(std::string_view uid) {
  std::string_view kept = uid;
  if (kept.size() > kUuidUrnPrefix.size() &&
      base::equalsIgnoringCase(kept.substr(0, kUuidUrnPrefix.size()), kUuidUrnPrefix))
    kept.remove_prefix(kUuidUrnPrefix.size());
  bool allSafe = !kept.empty() && kept.size() <= kMaxSafeBytes && kept.front() != '.';
  std::string name;
  for (char c : kept) {
    if (name.size() == kMaxSafeBytes) {
      allSafe = false;
      break;
    }
    if (isSafe(c)) {
      name += c;
    } else {
      name += '_';
      allSafe = false;
    }
  }
  if (!allSafe) {
    if (!name.empty() && name.front() == '.') name.front() = '_';
    name += (name.empty() ? "" : "-") + hashText(uid);
  }
  return name + std::string(kExtension);
}

}  // namespace quillet::dav
