/*
 * Moves a cached page between its record tree and its stored image. Both reading paths first
 * compare the image's home address with the page's number, then have the codec check or decode it,
 * and report either failure as damage of the file. checkImage builds no tree, while decodePage
 * uses the image up.
 */
#include "storage/cache/page_buffer_codec.h"

#include "storage/cache/page_buffer.h"
#include "storage/cache/page_cache_state.h"
#include "storage/endian.h"
#include "storage/file_damage.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/page_format.h"
#include "storage/page/page_image.h"

namespace quillet::storage {

PageImage serializePage(const PageBuffer& page) {
  PageImage image;
  if (const int code = encodePageImage(page.tree, page.level, page.sizeEstimate, image); code != 0)
    internalError(code);
  return image;
}

namespace {

// An image read for a placed page must say that it belongs there: one that
// names another home came from a wrong slot or a damaged reference.
bool belongsTo(const PageImage& image, const PageBuffer& page) {
  // A temporary page has no home to compare, and an image too short for a header is left for the
  // codec to judge.
  return page.pageNumber < 0 || image.size() < page_format::kPageHeaderSize ||
         loadLe32(image.data() + page_format::kHomeAddressOffset) ==
             pageOffset(static_cast<std::uint32_t>(page.pageNumber));
}

}  // namespace

void checkImage(DiskFile& disk, PageBuffer& page, const PageImage& image) {
  const int code = belongsTo(image, page) ? checkPageImage(image, page.cache->lookupScratch)
                                          : page_format::kErrorHomeAddress;
  if (code != 0) fileDamaged(disk, code);
  page.level = image[page_format::kLevelOffset];
  page.sizeEstimate = loadLe16(image.data() + page_format::kSizeEstimateOffset);
}

void decodePage(DiskFile& disk, PageBuffer& page, PageImage&& image) {
  DecodedPage decoded;
  const int code = belongsTo(image, page) ? decodePageImage(image, page.cache->sentinel, decoded)
                                          : page_format::kErrorHomeAddress;
  // Swapping with an empty temporary gives the memory back here, before the code is tested, so a
  // failed decode leaves no image behind either.
  PageImage().swap(image);
  if (code != 0) fileDamaged(disk, code);
  page.tree = decoded.tree;
  page.level = decoded.level;
  page.sizeEstimate = decoded.sizeEstimate;
}

}  // namespace quillet::storage
