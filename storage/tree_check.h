// Consistency checks of pages and of the whole record tree. Each returns an
// empty string when everything holds, else a description of the first fault.
// Tests and the file checker call the same functions.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::storage {

struct RecordNode;

// The in-page tree invariants (see page_tree.h): counts, parent links,
// strictly ascending keys.
[[nodiscard]] std::string checkPageTree(const RecordNode* tree);

// checkPageTree plus the size estimate (exact for a page in memory) and the
// page size limits every page meets after a change.
[[nodiscard]] std::string checkPageContents(const RecordNode* tree, std::uint8_t level,
                                            std::uint16_t sizeEstimate);

}  // namespace quillet::storage
