/*
 * A count of living guards decides whether reported damage is thrown as an exception or ends the
 * program.
 */
#include "storage/file_damage.h"

#include "storage/internal_error.h"

namespace quillet::storage {
namespace {
// A count, not a flag: when an inner guard ends, the outer one must still hold.
int guards = 0;
}  // namespace

DamageGuard::DamageGuard() { ++guards; }
DamageGuard::~DamageGuard() { --guards; }

void throwDamage(int code) {
  if (guards == 0) {
    if (code == kReadFaultCode) fatalRuntimeError(kReadFaultCode, kDiskReadFailure);
    internalError(code);
  }
  throw DamageFound{code};
}

std::string damageText(int code) {
  return "the file is damaged (" + (code == kReadFaultCode ? std::string("read fault") : internalErrorText(code)) +
         ")";
}

}  // namespace quillet::storage
