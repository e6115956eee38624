// The page image codec applied to cached pages.
#include "storage/internal_error.h"
#include "storage/page_cache.h"
#include "storage/storage_file.h"

namespace quillet::storage {

PageImage serializePage(const PageBuffer& page) {
  PageImage image;
  if (const int code = encodePageImage(page.tree, page.level, page.sizeEstimate, image); code != 0)
    internalError(code);
  return image;
}

// Empties the caller's image, which getPage passes as page.image, so the page keeps only its
// decoded tree. Once the image is empty, loadPageImage has to read the page from disk again.
void decodePage(PageBuffer& page, PageImage&& image) {
  DecodedPage decoded;
  const int code = decodePageImage(image, page.file->sentinel, decoded);
  PageImage().swap(image);
  if (code != 0) internalError(code);
  page.tree = decoded.tree;
  page.level = decoded.level;
  page.sizeEstimate = decoded.sizeEstimate;
}

}  // namespace quillet::storage
