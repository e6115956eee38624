// One step down the record tree: the child page a separator leads to,
// read through the page cache and checked to lie exactly one level below
// its parent, so that no damaged reference can lead in a circle.
#pragma once

#include <cstdint>

namespace quillet::storage {

struct PageBuffer;
struct RecordNode;
struct StorageFile;

namespace tree_error {
inline constexpr int kNoSeparator = 1020;  // an index page has no separator for a key
inline constexpr int kChildLevel = 1021;   // a child page is not one level below its parent
}  // namespace tree_error

// The page a separator of `parent` leads to.
PageBuffer& childPage(StorageFile& file, const PageBuffer& parent, const RecordNode* separator);
// The page numbered `number`, a child of a page at `parentLevel`.
PageBuffer& childByNumber(StorageFile& file, std::uint8_t parentLevel, std::int32_t number);

}  // namespace quillet::storage
