// The rings of a page cache: circular doubly linked lists of PageBuffers
// through their ring links, the head being the oldest entry.
#pragma once

#include "storage/cache/page_buffer.h"

namespace quillet::storage {

struct PageCache;

// Inserts just before the head: the newest end of the ring.
template <PageBuffer* PageBuffer::*Next = &PageBuffer::ringNext, PageBuffer* PageBuffer::*Prev = &PageBuffer::ringPrev>
void ringAppend(PageBuffer*& head, PageBuffer& page) {
  if (head == nullptr) {
    page.*Next = page.*Prev = &page;
    head = &page;
    return;
  }
  page.*Next = head;
  page.*Prev = head->*Prev;
  (head->*Prev)->*Next = &page;
  head->*Prev = &page;
}

template <PageBuffer* PageBuffer::*Next = &PageBuffer::ringNext, PageBuffer* PageBuffer::*Prev = &PageBuffer::ringPrev>
void ringUnlink(PageBuffer*& head, PageBuffer& page) {
  if (page.*Next == &page) {
    head = nullptr;
  } else {
    (page.*Prev)->*Next = page.*Next;
    (page.*Next)->*Prev = page.*Prev;
    if (head == &page) head = page.*Next;
  }
  page.*Next = page.*Prev = nullptr;
}

// The ring of modified leaves held decoded (decodedNext, decodedPrev).
void linkDecodedLeaf(PageCache& cache, PageBuffer& page);
void unlinkDecodedLeaf(PageCache& cache, PageBuffer& page);

// The clean rings: puts a clean page at the most recently used end of its
// ring (it must be on none) and counts it, or takes it off.
void touchClean(PageCache& cache, PageBuffer& page);
void unlinkClean(PageCache& cache, PageBuffer& page);

}  // namespace quillet::storage
