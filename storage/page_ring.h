// The rings of a page cache: circular doubly linked lists of PageBuffers
// through their ring links, the head being the oldest entry.
#pragma once

#include "storage/page_cache.h"

namespace quillet::storage {

// Inserts just before the head: the newest end of the ring.
inline void ringAppend(PageBuffer*& head, PageBuffer& page) {
  if (head == nullptr) {
    page.ringNext = page.ringPrev = &page;
    head = &page;
    return;
  }
  page.ringNext = head;
  page.ringPrev = head->ringPrev;
  head->ringPrev->ringNext = &page;
  head->ringPrev = &page;
}

inline void ringUnlink(PageBuffer*& head, PageBuffer& page) {
  if (page.ringNext == &page) {
    head = nullptr;
  } else {
    page.ringPrev->ringNext = page.ringNext;
    page.ringNext->ringPrev = page.ringPrev;
    if (head == &page) head = page.ringNext;
  }
  page.ringNext = page.ringPrev = nullptr;
}

}  // namespace quillet::storage
