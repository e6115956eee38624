// OpenMode: how a StorageFile was opened, fixed from a successful open to
// its close.
//
// Invariants:
//  - a file never opened (a store in memory) has every flag false;
//  - readingOnly and denyWrite describe the handle's access and sharing,
//    compatibilitySharing that operations take the operation lock
//    (operation_locks.h) instead of holding the file for the open's life.
#pragma once

namespace quillet::storage {

struct OpenMode {
  bool opened = false;
  bool readingOnly = false;
  bool denyWrite = false;
  bool compatibilitySharing = false;
};

}  // namespace quillet::storage
