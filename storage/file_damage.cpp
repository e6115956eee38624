#include "storage/file_damage.h"

#include "storage/internal_error.h"
#include "storage/os/disk_file.h"

namespace quillet::storage {
namespace {
int guards = 0;
}  // namespace

DamageGuard::DamageGuard() { ++guards; }
DamageGuard::~DamageGuard() { --guards; }

void fileDamaged(DiskFile& disk, int code) {
  if (disk.damage == 0) disk.damage = code;
  if (guards == 0) {
    if (code == kReadFaultCode) fatalRuntimeError(kReadFaultCode, kDiskReadFailure);
    internalError(code);
  }
  throw DamageFound{code};
}

int damageOf(const DiskFile& disk) { return disk.damage; }

std::string damageText(int code) {
  return "the file is damaged (" + (code == kReadFaultCode ? std::string("read fault") : internalErrorText(code)) +
         ")";
}

}  // namespace quillet::storage
