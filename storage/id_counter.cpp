// Identifiers from the header's id counter.
#include "storage/internal_error.h"
#include "storage/storage_file.h"
#include "storage/tree/header_sync.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

IdBytes nextId(StorageFile& file) {
  if (file.mode.readingOnly) internalError(kErrIdReadingOnly);
  requireHeader(file, kErrIdHeader);
  // A flush counts itself in the change counter, which tells that the tree
  // exists: a new file whose first change is an identifier gets its tree
  // now, or the flush would write a header that names no root page.
  if (file.header.changeCounter() == 0) (void)getRoot(file);
  file.log.modified = true;
  IdBytes id = file.header.idCounter();
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
    if (++*byte != 0) break;  // no carry beyond a byte that did not wrap
  file.header.setIdCounter(id);
  if (id[0] >= kIdCounterLimit) internalError(kErrIdCounterExhausted);
  return id;
}

}  // namespace quillet::storage
