// The two-phase flush of a StorageFile and the operations that end, switch
// or abandon the changes of an operation.
//
// States of a file on disk, and what moves between them:
//   clean            log start = log end; the header at offset 0 describes
//                    the data.
//   pending log      the header at 0 still describes the old data and names
//                    a complete log behind it: copies of every changed page
//                    and, last, the new header.  writeLog (clean -> pending)
//                    makes it durable before the header is written.
//   partly applied   applyChanges (or a roll forward, applyLog) is writing
//                    the logged pages home; the still-pending log repairs
//                    any crash here.  resetLog (-> clean) empties the log
//                    only after a commitToDisk, so a log is declared empty
//                    only when every page it describes is on the disk.
// A crash therefore leaves the old state, or the old state plus a complete
// log that the next opener applies or (multi-file commit not reached its
// commit point) discards; see sync_header.h.
#pragma once

#include "storage/commit/log_apply.h"

namespace quillet::storage {

struct StorageFile;

// Makes every change durable: writeLog, then applyChanges.  Returns 0 or the
// DOS code of the first failed write (5 for a short write); on failure the
// changes are discarded in memory and the disk keeps the old state.
[[nodiscard]] int flush(StorageFile& file);

// First phase: changed pages and the new header go into a log behind the
// data as the header on disk describes it (the old state, untouched until
// the commit point), and that header is pointed at the log.  0 or the write
// error; 5, writing nothing, while a log on disk is still pending for this
// file (read through, or its commit undecided), which a new log would
// replace.
[[nodiscard]] int writeLog(StorageFile& file);
// Second phase: the logged pages go home, the header follows, and the log is
// emptied.  Write failures here are not reported: the log stays pending and
// the next reload of the header completes it.
void applyChanges(StorageFile& file);

// Ends an operation: flush, then give up the lock taken by syncHeader.
int release(StorageFile& file);
void enterSharedMode(StorageFile& file);
void enterExclusiveMode(StorageFile& file);
// Forgets every change not yet flushed; the next syncHeader reads the header.
void discardChanges(StorageFile& file);

}  // namespace quillet::storage
