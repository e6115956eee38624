// A commit of the card file that fails once armed, for the application's
// tests: the changes are dropped, as after a failed flush.
#pragma once

#include <cstdint>

#include "tables/error_codes.h"
#include "tests/tables/support/storage_backend_wrapper.h"

namespace quillet::testing {

class FailingCommit : public tables::testing::StorageBackendWrapper {
 public:
  std::uint16_t commitTransaction() override {
    if (!armed) return real().commitTransaction();
    armed = false;
    real().endTransaction();
    return tables::kAccessDenied;
  }
  bool armed = false;
};

}  // namespace quillet::testing
