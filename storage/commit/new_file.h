// A new file before its first flush has completed: the empty header that
// flush writes first, and how what such a file can be left holding after a
// cut is told apart from damage.
//
// The first flush of a new file writes the empty header at offset 0 and
// commits it before anything else, so a cut leaves no bytes, the empty
// header (possibly with pages behind it), or the empty header torn by a lost
// write cache: a start of its bytes. A file that once held a flushed tree is
// never shorter than its header, so a short file whose bytes are no such
// start stays invalid. Nor is a short or 512-byte file of zeros taken for a
// new one: the flush never leaves one, and it may be anybody's file, which a
// writer would cut to nothing.
#pragma once

#include <cstdint>

#include "storage/os/cipher.h"
#include "storage/page/file_header.h"

namespace quillet::storage {

// No tree (root page FFFFFFFF, change counter 0), no log, no identifier.
FileHeader emptyFileHeader();

// The header at offset 0 says no flush of the file ever completed: nothing
// in the file needs keeping.
bool neverFlushed(const FileHeader& header);

// The `got` bytes (1 to 511) read at offset 0, as stored (enciphered with
// `key` when not null), are what a new file cut in its first flush holds
// there: a start of the empty header (as written now, or with root page 0
// as older versions wrote it) that reaches at least past the signature.
bool isCutEmptyHeader(const std::uint8_t* stored, std::uint32_t got, const KeyBlock* key);

}  // namespace quillet::storage
