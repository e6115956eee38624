// Error codes posted by the table layer (0 = success).
#pragma once

#include <cstdint>

namespace quillet::tables {

enum ErrorCode : uint16_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInsufficientMemory = 8,
  kFileAlreadyLocked = 32,
  kRecordNotAvailable = 33,
  kRecordNotFound = 35,
  kInvalidDataFile = 36,
  kFileNotOpen = 37,
  kCreatesDuplicateKey = 40,
  kRecordAlreadyHeld = 43,
  kInvalidFilename = 45,
  kInvalidRecordDeclaration = 47,
  kUnableToLogTransaction = 48,
  kFileAlreadyOpen = 52,
  kNoCreateAttribute = 54,
  kLogoutAlreadyActive = 56,
  kExclusiveAccessRequired = 63,
  kInvalidFieldTypeDescriptor = 75,
  kInvalidIndexString = 76,
  kUnsupportedDataType = 79,
  kUnsupportedFunction = 80,
  kUnknownErrorPosted = 81,
  kRecordChanged = 89,
  // Damage was found in the file (a page that does not decode, a file cut
  // short): the operation is refused and nothing more is written to it.
  kFileDamaged = 90,
};

}  // namespace quillet::tables
