// Verification of a whole keyed page file: header and regions, every page's
// image and framing, key order and separators across pages, the empty-key
// record, and that every page of every region is reached exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::storage {
struct StorageFile;
}

namespace quillet::ksftool {

struct TreeFigures {
  int height = 0;
  std::uint64_t pages = 0;
  std::uint64_t records = 0;      // leaf records, the empty-key record included
  std::uint64_t recordBytes = 0;  // key and data bytes of the leaf records
  std::vector<std::uint64_t> pagesPerLevel;  // index 0: leaves
};

// Empty when the file is sound, else the first violation found.
std::string checkFile(storage::StorageFile& file, TreeFigures& figures);

}  // namespace quillet::ksftool
