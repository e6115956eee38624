/*
 * Fetches a child page through getPage and reports file damage when the separator is missing or
 * the levels do not fit: a parent at level 3 accepts only level 2.
 */
#include "storage/tree/child_page.h"

#include "storage/cache/page_cache.h"
#include "storage/file_damage.h"
#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"

namespace quillet::storage {

PageBuffer& childByNumber(StorageFile& file, std::uint8_t parentLevel, std::int32_t number) {
  PageBuffer& child = getPage(file, number);
  if (child.level + 1 != parentLevel) fileDamaged(*file.disk, tree_error::kChildLevel);
  return child;
}

PageBuffer& childPage(StorageFile& file, const PageBuffer& parent, const RecordNode* separator) {
  if (separator == nullptr) fileDamaged(*file.disk, tree_error::kNoSeparator);
  // Level and number are read before getPage trims the cache, which may free the parent.
  return childByNumber(file, parent.level, separator->childPageNumber());
}

}  // namespace quillet::storage
