// The transaction control file as a commit opens it.
#pragma once

#include <string>

namespace quillet::storage {

struct StorageFile;

// Opens the control file at `path` in `control` (initialized) for a commit:
// read/write, deny none, created when missing. Refuses at once what is not
// a regular file (a FIFO would block). A control file too short to hold a
// header cannot name a transaction and is rebuilt empty. Answers 0, or the
// code the commit fails with and in `problem` a text naming the control
// file and what is wrong with it.
int openControlFile(StorageFile& control, const std::string& path, std::string& problem);

// The text for a commit that failed writing the control file at `path`.
std::string controlFileWriteProblem(const std::string& path);

}  // namespace quillet::storage
