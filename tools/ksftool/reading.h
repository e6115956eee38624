// Opening a file the way any reader would, and walking its records.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace quillet::storage {
struct RecordNode;
struct StorageFile;
}  // namespace quillet::storage

namespace quillet::ksftool {

// Opens read-only with deny none; a pending log is recovered as a reader
// sees it.  Prints the error and answers false on failure.
bool openReader(storage::StorageFile& file, const std::string& name, const std::string& password);

struct Options;

// For the commands on one file: parses `args` (--password and the file) and
// opens it with openReader.  0, or the exit status to end with; the file is
// closed again on failure.
int openFromArgs(std::span<char* const> args, Options& options, storage::StorageFile& file);

// Whether the file holds a record tree at all (a file never flushed has none).
bool hasTree(const storage::StorageFile& file);

// Calls `visit` for every record after the empty-key record, in key order.
void forEachRecord(storage::StorageFile& file,
                   const std::function<void(const storage::RecordNode&)>& visit);

}  // namespace quillet::ksftool
