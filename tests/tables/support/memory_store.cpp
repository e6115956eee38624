/*
 * Keeps records in a map sorted by key bytes, so the three lookups are plain map searches. Inserts
 * and successful erases add a log line and raise the modified count, which a flush sets back to
 * zero before it returns the scripted result.
 */
#include "memory_store.h"

#include <cstdio>

namespace quillet::tables::testing {

std::optional<StoredRecord> MemoryStore::findExact(const Bytes& key) {
  auto it = records.find(key);
  if (it == records.end()) return std::nullopt;
  return StoredRecord{it->first, it->second};
}

std::optional<StoredRecord> MemoryStore::findNext(const Bytes& key) {
  // Strictly greater, so a stored key is itself passed over; the key need not exist.
  auto it = records.upper_bound(key);
  if (it == records.end()) return std::nullopt;
  return StoredRecord{it->first, it->second};
}

std::optional<StoredRecord> MemoryStore::findPrevious(const Bytes& key) {
  auto it = records.lower_bound(key);
  if (it == records.begin()) return std::nullopt;
  --it;
  return StoredRecord{it->first, it->second};
}

void MemoryStore::insert(const Bytes& key, const Bytes& data) {
  log.push_back("insert " + hex(key) + " " + std::to_string(data.size()));
  // An existing key gets the new data, and that counts as a modification too.
  records[key] = data;
  ++modified;
}

bool MemoryStore::erase(const Bytes& key) {
  if (records.erase(key) == 0) return false;
  log.push_back("erase " + hex(key));
  ++modified;
  return true;
}

uint16_t MemoryStore::flush() {
  ++flushes;
  modified = 0;
  return flushResult;
}

std::string hex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

Bytes fromHex(std::string_view text) {
  Bytes out;
  int nibbles = 0;
  uint8_t value = 0;
  for (char c : text) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    // Other characters, lower-case letters included, are skipped: "01 0A" gives the bytes 01 and
    // 0A. A single digit left at the end is dropped.
    if (v < 0) continue;
    value = static_cast<uint8_t>(value << 4 | v);
    if (++nibbles == 2) {
      out.push_back(value);
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

}  // namespace quillet::tables::testing
