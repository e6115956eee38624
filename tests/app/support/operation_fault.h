// A fault of one table operation for the application's tests: the call
// after `skip` others fails with "Access Denied", as a record held by another
// program does.
#pragma once

#include <cstdint>

#include "tables/error_codes.h"
#include "tables/operations.h"

namespace quillet::testing {

// Makes one call of the operation armed fail; disarmed when it goes.
class OperationFault {
 public:
  ~OperationFault() { disarm(); }
  void arm(std::uint16_t code, int skip = 0) {
    disarm();
    code_ = code;
    skip_ = skip;
    original_ = tables::replaceOperation(code, failOnce);
  }
  void disarm() {
    if (original_) tables::replaceOperation(code_, original_);
    original_ = nullptr;
  }

 private:
  static std::uint16_t failOnce(tables::OperationContext& op) {
    if (skip_-- == 0) return tables::kAccessDenied;
    return original_(op);
  }
  static inline tables::OperationHandler original_ = nullptr;
  static inline int skip_ = -1;
  std::uint16_t code_ = 0;
};

}  // namespace quillet::testing
