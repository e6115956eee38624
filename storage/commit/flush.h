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
//   deferred         a single-file flush leaves its log partly applied: the
//                    pages written home and the new header, still naming
//                    the log, at 0, none of it synced.  The next flush's log
//                    keeps clear of that log and its sync makes those pages
//                    durable before its commit point names the new log;
//                    retireDeferredLog (at close) empties it instead.
// A crash therefore leaves the old state, or the old state plus a complete
// log that the next opener applies or (multi-file commit not reached its
// commit point) discards; see sync_header.h.
#pragma once

#include "storage/commit/log_apply.h"

namespace quillet::storage {

struct StorageFile;

// Makes every change durable: writeLog, then applyChanges leaving the log
// to be retired later.  Returns 0 or the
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
// emptied now, or (`later`, in a deny-write file) when
// the next flush replaces it or retireDeferredLog runs.  Write failures here
// are not reported: the log stays pending and the next reload of the header
// completes it.
enum class LogRetirement { now, later };
void applyChanges(StorageFile& file, LogRetirement retirement);
// Empties the log a flush left deferred, once its pages are on the disk;
// before the file is closed or cut back to its data.
void retireDeferredLog(StorageFile& file);

// Ends an operation: flush, then give up the lock taken by syncHeader.
int release(StorageFile& file);
void enterSharedMode(StorageFile& file);
void enterExclusiveMode(StorageFile& file);
// Forgets every change not yet flushed; the next syncHeader reads the header.
void discardChanges(StorageFile& file);

}  // namespace quillet::storage
