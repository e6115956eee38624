/*
 * Steps on from a key and returns the next record only if it still begins with the prefix, which
 * is how a walk over related records ends.
 */
#include "tables/record_store.h"

namespace quillet::tables {

std::optional<StoredRecord> nextWithPrefix(RecordStore& store, const Bytes& key,
                                           const Bytes& prefix) {
  std::optional<StoredRecord> next = store.findNext(key);
  if (!next || next->key.size() < prefix.size() || next->key.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  return next;
}

}  // namespace quillet::tables
