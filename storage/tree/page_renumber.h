// Moving a page to another number: the tree's side of the region table's
// moves (page/regions.h).
#pragma once

#include <cstdint>

#include "storage/page/regions.h"

namespace quillet::storage {

struct StorageFile;

// Gives page `from` the number `to`, fixing the root number or the separator
// that leads to it.
void renumberPage(StorageFile& file, std::int32_t from, std::int32_t to);

// The region table's mover for the pages of one file.
class FilePageMover final : public PageMover {
 public:
  explicit FilePageMover(StorageFile& file) : file_(file) {}
  void renumber(std::int32_t from, std::int32_t to) override { renumberPage(file_, from, to); }
  std::int32_t temporaryNumber() override;

 private:
  StorageFile& file_;
};

// Codes of checks on references only a damaged tree makes.
inline constexpr int kErrRenumberEmpty = 1901;      // renumberPage of a page with no key to find it by
inline constexpr int kErrNoSeparatorToPage = 1904;  // renumberPage found no separator leading to it

}  // namespace quillet::storage
