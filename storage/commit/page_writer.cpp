/*
 * Carries one changed page through a phase of a flush, keeping its serialized image from one mode
 * to the next. Placing comes first, because the home address follows from the page number it
 * assigns.
 */
#include "storage/commit/page_writer.h"

#include "storage/cache/page_cache.h"
#include "storage/commit/log_entry.h"
#include "storage/internal_error.h"
#include "storage/page/file_header.h"
#include "storage/page/page_image.h"
#include "storage/storage_file.h"
#include "storage/tree/page_renumber.h"

namespace quillet::storage {

namespace {
constexpr int kErrUnplacedWrite = 1482;  // a page written before it was placed
}

void writePage(StorageFile& file, PageBuffer& page, WriteMode mode) {
  if (page.image.empty()) page.image = serializePage(page);
  if (mode == WriteMode::place) {
    FilePageMover pages(file);
    assignPlace(file.header, pages, page.pageNumber, static_cast<int>(page.image.size() / kBlockSize));
    return;
  }
  if (page.pageNumber < 0) internalError(kErrUnplacedWrite);
  // Children may have been placed or moved after this image was serialized, so their final numbers
  // go in before it is logged.
  if (mode == WriteMode::log && page.level != 0 && page.tree != nullptr)
    storeChildPageNumbers(page.image, page.tree);
  const std::uint32_t home = pageOffset(static_cast<std::uint32_t>(page.pageNumber));
  setImageHomeAddress(page.image, home);
  // A page that went into the log has another position and stays cached for the home pass.
  if (writeEntry(*file.disk, file.header, file.log, page.image.data(), page.image.size(), mode) == home) {
    dropPage(page);
    delete &page;
  }
}

}  // namespace quillet::storage
