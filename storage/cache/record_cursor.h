// RecordCursor: a place in the record tree held across calls.  Registered,
// it points at a node of a cached page and sits on that page's cursor list;
// detached, it owns a private record (a key copy) or nothing.
#pragma once

namespace quillet::storage {

struct PageBuffer;
struct RecordNode;
struct StorageFile;

struct RecordCursor {
  StorageFile* file = nullptr;
  PageBuffer* page = nullptr;     // null: detached
  RecordCursor* next = nullptr;   // next cursor registered on the same page
  RecordNode* current = nullptr;  // page node when registered, owned when detached
};

// Detaches every cursor registered on the page; each keeps a copy of its
// record's key to find it again.  Run before the page's tree changes shape
// or the page leaves the cache.
void detachCursors(PageBuffer& page);

}  // namespace quillet::storage
