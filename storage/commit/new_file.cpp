/*
 * Builds the header of an empty file and tells from the bytes at offset 0 whether a first flush
 * ever completed.
 */
#include "storage/commit/new_file.h"

#include <algorithm>

#include "storage/format.h"

namespace quillet::storage {

FileHeader emptyFileHeader() {
  FileHeader header;
  header.reset();
  header.setSignature();
  header.setRootPage(-1);
  return header;
}

// Counter 0 alone does not suffice: once a first flush has named its log, the header still counts
// 0, but that log must be kept.
bool neverFlushed(const FileHeader& header) {
  return header.changeCounter() == 0 && header.logStart() == header.logEnd();
}

namespace {

// Up to the end of the signature: fewer bytes do not show the file is one.
constexpr std::uint32_t kShortestCutHeader = kHdrSignature + 4;

bool startsLike(const FileHeader& header, const std::uint8_t* stored, std::uint32_t got,
                const KeyBlock* key) {
  // The expected header is enciphered rather than `stored` deciphered, since a cut may end inside
  // a cipher block.
  FileHeader sealed = header;
  if (key != nullptr)
    for (std::uint32_t at = 0; at < kHeaderSize; at += kCipherBlockSize) encipherBlock(sealed.data() + at, *key);
  return std::equal(stored, stored + got, sealed.data());
}

}  // namespace

bool isCutEmptyHeader(const std::uint8_t* stored, std::uint32_t got, const KeyBlock* key) {
  if (got < kShortestCutHeader || got >= kHeaderSize) return false;
  FileHeader older = emptyFileHeader();
  older.setRootPage(0);
  return startsLike(emptyFileHeader(), stored, got, key) || startsLike(older, stored, got, key);
}

}  // namespace quillet::storage
