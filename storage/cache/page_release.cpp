/*
 * Strips a cached page of its records, or of everything it holds. Cursors are detached first,
 * since they point into the records about to be freed. keepEncoded leaves the page's hash entry
 * and dirty ring place alone, while dropPage gives up both.
 */
#include "storage/cache/page_release.h"

#include "storage/cache/page_buffer.h"
#include "storage/cache/page_buffer_codec.h"
#include "storage/cache/page_cache_state.h"
#include "storage/cache/page_ring.h"
#include "storage/cache/record_cursor.h"
#include "storage/page/file_header.h"
#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"

namespace quillet::storage {

namespace {

void freeTree(const RecordNode* sentinel, PageBuffer& page) {
  RecordNode* tree = page.tree;
  page.tree = nullptr;
  if (tree == nullptr || tree == sentinel) return;
  // An unchanged page holds just the records it was decoded into.
  if (!page.modified && tree->arenaOffset != 0) {
    freeArenaRecords(tree, tree->count);
    return;
  }
  freePageTree(tree);
}

}  // namespace

void keepEncoded(PageBuffer& page) {
  PageCache& cache = *page.cache;
  detachCursors(page);
  if (page.image.empty()) page.image = serializePage(page);
  page.image.shrink_to_fit();
  // decodePage compares this address with the page's number, so a placed page needs it stamped; a
  // temporary one skips that comparison.
  if (page.pageNumber >= 0) setImageHomeAddress(page.image, pageOffset(static_cast<std::uint32_t>(page.pageNumber)));
  unlinkDecodedLeaf(cache, page);
  freeTree(cache.sentinel, page);
}

void dropPage(PageBuffer& page) {
  PageCache& cache = *page.cache;
  detachCursors(page);
  unlinkDecodedLeaf(cache, page);
  freeTree(cache.sentinel, page);
  cache.pageHash.remove(page);
  // A page whose first read failed is hashed but on no ring yet, so no ring count may drop.
  if (page.ringNext != nullptr) {
    if (page.modified) {
      ringUnlink(cache.dirtyRing, page);
      --cache.dirtyCount;
    } else {
      unlinkClean(cache, page);
    }
  }
  PageImage().swap(page.image);
}

}  // namespace quillet::storage
