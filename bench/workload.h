// The records the benchmark stores: shaped like card records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/peer.h"

namespace quillet::bench {

constexpr std::size_t kKeyBytes = 9;
constexpr std::size_t kValueBytes = 813;

// `count` records with 9-byte keys increasing from `first` and 813-byte
// values that are mostly blanks with a few name-like fields, as cards are.
std::vector<BenchRecord> makeCardRecords(std::size_t count, std::uint64_t first, std::uint32_t seed);

// The 9-byte big-endian key of sequence number `n`.
std::string benchKey(std::uint64_t n);

// `count` keys drawn at random from records 0 .. total-1.
std::vector<std::string> randomKeys(std::size_t count, std::size_t total, std::uint32_t seed);

}  // namespace quillet::bench
