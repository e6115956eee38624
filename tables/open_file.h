// One physical file the table layer has open, shared by the tables in it
// (open_files.h keeps the list; the process state holds it).
#pragma once

#include <memory>
#include <string>

#include "tables/physical_file.h"

namespace quillet::tables {

struct OpenFile {
  std::string name;  // full path
  std::unique_ptr<PhysicalFile> file;
  int uses = 0;
};

}  // namespace quillet::tables
