// RecordCursor: a place in the record tree held across calls.
//
// A cursor is either registered on a cached leaf page, its current record a
// node of that page's tree, or detached, holding a private record (a key
// copy or a record handed in) or nothing.  Every change that could free or
// move a registered cursor's node (a split, a removal from the page, the
// page leaving the cache) detaches the page's cursors first, leaving each
// with a key copy, so the next cursorCurrent finds the record again by key.
#pragma once

#include "storage/cache/record_cursor.h"

namespace quillet::storage {

struct RecordNode;
struct StorageFile;

void cursorInit(RecordCursor& cursor, StorageFile& file);
// Forgets the old position and keeps `record` (owned by the cursor, may be
// null); with `insert`, the record is inserted first and the cursor keeps
// a copy of its key.
void cursorSet(RecordCursor& cursor, RecordNode* record, bool insert);
void cursorReset(RecordCursor& cursor);
// The record at the cursor, found again when detached; null when it is gone
// or is the empty-key record.  It belongs to the page cache.
RecordNode* cursorCurrent(RecordCursor& cursor);
// Inserts `record` (which becomes the engine's) and moves the cursor to it.
// A record whose key lies just above the cursor's record goes straight into
// the cursor's page.
RecordNode* cursorInsert(RecordCursor& cursor, RecordNode* record);
// Deletes the current record and moves the cursor to the record before it.
void cursorDeleteBack(RecordCursor& cursor);
// The data bytes of the current record were changed in place.
void cursorMarkChanged(RecordCursor& cursor);
// The record with the smallest key above `key`'s, for reading only (null
// when there is none); the cursor keeps its key.  A walk in key order, each
// step from the key of the record found last, stands on the leaf and steps
// within it, searching the tree only when it leaves the leaf or the leaf
// changed shape; other lookups search as lookupNext does.  Valid, as
// lookupNext's, until the next engine call.
[[nodiscard]] const RecordNode* cursorNext(RecordCursor& cursor, const RecordNode& key);

}  // namespace quillet::storage
