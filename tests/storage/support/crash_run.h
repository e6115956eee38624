// Crash-test driver: runs a piece of work in a forked child under a fault
// layer that cuts the power at a chosen write.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace quillet::storage::testing {

// Runs `work` in a child whose file layer cuts the power at write `cutAt`
// (1-based): a plain power cut, or, with a seed, a write-cache disk that
// settles held writes from that seed. Answers true when the power was cut,
// false when `work` ran to its end first. A child that ends any other way
// fails the calling test.
bool runUntilPowerCut(const std::function<void()>& work, std::uint64_t cutAt,
                      std::optional<std::uint64_t> seed = std::nullopt);

// The number of positioned writes `work` makes, counted in a child.
std::uint64_t countWrites(const std::function<void()>& work);

}  // namespace quillet::storage::testing
