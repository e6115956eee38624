/*
 * Generates repeatable keys and values for the benchmark from sequence numbers and seeds.
 * makeCardRecords and randomKeys both build their keys with benchKey, so a drawn key matches a
 * stored record when the records start at 0.
 */
#include "bench/workload.h"

#include <array>
#include <random>

namespace quillet::bench {
namespace {

constexpr std::array<const char*, 12> kNames = {
    "Abernathy", "Becker", "Castellano", "Dubois", "Eriksen", "Fujimoto",
    "Gallagher", "Haddad", "Ivanova", "Jablonski", "Kowalczyk", "Lindqvist"};

// Overwrites in place, so the value keeps its length as long as the text ends within it.
void place(std::string& value, std::size_t offset, const std::string& text) {
  value.replace(offset, text.size(), text);
}

}  // namespace

std::string benchKey(std::uint64_t n) {
  std::string key(kKeyBytes, '\0');
  key[0] = '\x01';  // a table-like prefix byte, as the table layer uses
  // Fills from the last byte backwards, so byte order follows numeric order: 258 ends in the bytes
  // 01 02. The loop stops before the prefix at index 0.
  for (std::size_t i = kKeyBytes - 1; i >= 1; --i) {
    key[i] = static_cast<char>(n & 0xFF);
    n >>= 8;
  }
  return key;
}

std::vector<BenchRecord> makeCardRecords(std::size_t count, std::uint64_t first, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<BenchRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string value(kValueBytes, ' ');
    value[0] = '\0';
    const std::string last = kNames[rng() % kNames.size()];
    const std::string firstName = kNames[rng() % kNames.size()];
    place(value, 17, last + ", " + firstName);
    place(value, 117, last);
    place(value, 147, firstName);
    place(value, 198, "555-" + std::to_string(1000 + rng() % 9000));
    records.push_back({benchKey(first + i), std::move(value)});
  }
  return records;
}

std::vector<std::string> randomKeys(std::size_t count, std::size_t total, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Both ends are included, so total must be at least 1; the same key can be drawn more than once.
  std::uniform_int_distribution<std::size_t> pick(0, total - 1);
  std::vector<std::string> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) keys.push_back(benchKey(pick(rng)));
  return keys;
}

}  // namespace quillet::bench
