// An address book opened for an import and read a piece at a time, so that
// the file is never held whole.
#pragma once

#include <cstddef>
#include <string>

#include "interchange/card_import.h"

namespace quillet::interchange {

class ImportFile {
 public:
  ImportFile() = default;
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;
  ~ImportFile();

  // False with `error` set when the file cannot be opened or is no regular
  // file. Any size is taken: the file is read a piece at a time, and what
  // the import's one transaction may hold is bounded in importContacts.
  bool open(const std::string& path, std::string& error);
  // Up to `bytes` of its start, for telling the format.
  std::string start(std::size_t bytes) const;
  // Imports the whole file as importContacts does.
  ImportOutcome import(FileFormat format, cards::CardFile& cardFile, cards::DetailsFile& details, cards::Stamp now);

 private:
  int fd_ = -1;
};

}  // namespace quillet::interchange
