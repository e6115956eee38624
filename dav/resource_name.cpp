#include "dav/resource_name.h"

#include <cstdint>

#include "base/ascii.h"
#include "base/fnv_hash.h"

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
    name += (name.empty() ? "" : "-") + base::fnv1a64Hex(uid);
  }
  return name + std::string(kExtension);
}

}  // namespace quillet::dav
