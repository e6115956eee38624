// The page image codec (page/page_image.h) applied to the pages of the
// cache.
#pragma once

#include "storage/page/page_image.h"

namespace quillet::storage {

struct DiskFile;
struct PageBuffer;

// The image of page.tree / page.level / page.sizeEstimate, child numbers
// left zero (see storeChildPageNumbers). A page longer than its estimate
// (1669) or than 59 blocks (1688) is an internal error.
[[nodiscard]] PageImage serializePage(const PageBuffer& page);

// Fills page.tree, page.level and page.sizeEstimate from `image`, read from
// `disk`, and frees the image. A damaged image, or one whose home address
// is not the page's, is damage of that file (1600..1612).
void decodePage(DiskFile& disk, PageBuffer& page, PageImage&& image);

// Checks the image read for a page (as decodePage would, without building
// records) and sets the page's level and size estimate from it; the image
// stays the page's. A damaged image is damage of the file on `disk`.
void checkImage(DiskFile& disk, PageBuffer& page, const PageImage& image);

}  // namespace quillet::storage
