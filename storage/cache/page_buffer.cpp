/*
 * Charges a page for its buffer, its image's capacity and, once it has records, their estimated
 * size plus one node each.
 */
#include "storage/cache/page_buffer.h"

#include "storage/page/record_node.h"

namespace quillet::storage {

std::size_t pageMemory(const PageBuffer& page) {
  std::size_t bytes = sizeof(PageBuffer) + page.image.capacity();
  if (page.tree != nullptr && page.tree->count != 0)
    bytes += page.sizeEstimate + page.tree->count * sizeof(RecordNode);
  return bytes;
}

}  // namespace quillet::storage
