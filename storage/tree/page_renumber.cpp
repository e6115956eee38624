#include "storage/tree/page_renumber.h"

#include "storage/cache/page_cache.h"
#include "storage/file_damage.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/storage_file.h"
#include "storage/tree/child_page.h"

namespace quillet::storage {

std::int32_t FilePageMover::temporaryNumber() { return newTemporaryNumber(file_.cache); }

void renumberPage(StorageFile& file, std::int32_t from, std::int32_t to) {
  if (from == to) return;
  // A page held as its image keeps it: moving a page changes only its
  // number and the home address stored in the image, never its records.
  PageBuffer* cached = findCachedPage(file.cache, from);
  PageBuffer& page =
      cached != nullptr && cached->tree == nullptr && !cached->image.empty() ? *cached : getPageImage(file, from);
  markModified(page);
  rehashPage(page, to);
  if (!page.image.empty() && to >= 0) setImageHomeAddress(page.image, pageOffset(static_cast<std::uint32_t>(to)));
  if (file.header.rootPage() == from) {
    file.header.setRootPage(to);
    return;
  }
  // Find the separator that leads to the page: descend by its first key.
  RecordPtr imageFirst;
  const RecordNode* first = nullptr;
  if (page.tree != nullptr) {
    first = firstNode(page.tree);
  } else {
    RecordNode* found = nullptr;
    if (const int code = firstInPageImage(page.image, file.cache.lookupScratch, found); code != 0)
      fileDamaged(*file.disk, code);
    imageFirst.reset(found);
    first = found;
  }
  // The separators were read from the file: one that does not lead to the
  // page, found only now, is damage of the file.
  if (first == nullptr) fileDamaged(*file.disk, kErrRenumberEmpty);
  PageBuffer* parent = &getPage(file, file.header.rootPage());
  for (;;) {
    if (parent->level == 0) fileDamaged(*file.disk, kErrNoSeparatorToPage);
    RecordNode* separator = floorNode(parent->tree, *first);
    if (separator != nullptr && separator->childPageNumber() == from) {
      separator->setChildPageNumber(to);
      markModified(*parent);
      return;
    }
    parent = &childPage(file, *parent, separator);
  }
}

}  // namespace quillet::storage
