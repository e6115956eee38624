/*
 * Turns a page's registered cursors into detached ones that own a key copy, or nothing.
 */
#include "storage/cache/record_cursor.h"

#include "storage/cache/page_buffer.h"
#include "storage/page/record_node.h"

namespace quillet::storage {

void detachCursors(PageBuffer& page) {
  RecordCursor* cursor = page.cursors;
  page.cursors = nullptr;
  while (cursor != nullptr) {
    // Saved first because the cursor's own link is cleared below.
    RecordCursor* next = cursor->next;
    cursor->page = nullptr;
    cursor->next = nullptr;
    if (cursor->current != nullptr) cursor->current = keyCopy(*cursor->current);
    cursor = next;
  }
}

}  // namespace quillet::storage
