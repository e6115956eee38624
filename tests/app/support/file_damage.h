// Damage done to a keyed page file's bytes, as a failing disk or a copy cut
// short would do it: a small table of kinds aimed at the file's own pages,
// and seeded random ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace quillet::testing {

struct FileDamage {
  std::string name;         // "cut inside the first page", ...
  std::string (*apply)(const std::string& bytes);
};

// Cut at three points (inside the first page, in the middle of the pages,
// inside the last page), 16 bytes flipped at the start of a page in the
// middle, that whole page zeroed. Each one hits a page every read of the
// whole file meets.
const std::vector<FileDamage>& PageDamages();

// One random damage of the same kinds (anywhere past the header), chosen
// by `seed`.
std::string RandomDamage(const std::string& bytes, std::uint32_t seed);


}  // namespace quillet::testing
