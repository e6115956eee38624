// Damage to keyed page files for the hostile-file tests: where the header,
// the pages and the log entries of a file lie, and lists of damages aimed at
// each of their fields, plus random ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/page/file_header.h"

namespace quillet::storage::testing {

struct PageSlot {
  std::int32_t number = 0;
  std::size_t offset = 0;  // file offset of the image
  std::size_t length = 0;  // class x 256
  std::uint8_t level = 0;
  std::uint16_t count = 0;
  std::uint16_t storedSize = 0;
  std::uint16_t plainSize = 0;
  bool coded() const { return storedSize < plainSize; }
  // Start of the record area.
  std::size_t areaOffset() const;
};

struct LogEntry {
  std::size_t offset = 0;
  std::uint32_t home = 0;
  std::uint16_t storedSize = 0;
};

struct FileLayout {
  FileHeader header;
  std::vector<PageSlot> pages;  // every slot of every region, in file order
  std::vector<LogEntry> log;    // pending entries, in log order
  std::size_t height = 0;       // levels of the tree
};

FileLayout layoutOf(const std::string& bytes);

struct Patch {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

struct Damage {
  std::string name;
  std::vector<Patch> patches;  // bytes beyond the file's end are left out
  std::optional<std::size_t> cut;  // then the file is cut to this length
  void applyTo(std::string& bytes) const;
};

std::vector<Damage> headerDamages(const FileLayout& layout);
std::vector<Damage> pageDamages(const FileLayout& layout);
std::vector<Damage> truncations(const FileLayout& layout, std::size_t fileSize);
std::vector<Damage> logDamages(const FileLayout& layout);
Damage randomDamage(const FileLayout& layout, std::size_t fileSize, std::mt19937& random);

}  // namespace quillet::storage::testing
