// Damage found in what a file holds, told apart from the engine's own
// inconsistencies.
//
// A page image that does not decode, a page number that lies in no region,
// a file shorter than its header says, a log entry that overruns the log:
// these come from the file, not from the program. Inside a damage guard
// they mark the file's disk as damaged and unwind to the guard's holder,
// which reports them as an error of that file; without a guard they end the
// program like every internal error. A damaged disk takes no further write.
//
// The engine's own invariants (a record too long to insert, a write to a
// file opened for reading) stay fatal everywhere.
#pragma once

#include <string>

namespace quillet::storage {

// Thrown from inside the engine to the innermost guard.
struct DamageFound {
  int code = 0;  // the internal-error code of the check that failed, or
                 // kReadFaultCode for a read the disk refused
};

// While one lives, damage is thrown as DamageFound instead of ending the
// program. Guards nest.
class DamageGuard {
 public:
  DamageGuard();
  ~DamageGuard();
  DamageGuard(const DamageGuard&) = delete;
  DamageGuard& operator=(const DamageGuard&) = delete;
};

// Unwinds to the innermost guard with damage `code`, or ends the program.
// Damage found in a file goes through fileDamaged (disk_file.h), which marks
// its disk first.
[[noreturn]] void throwDamage(int code);

// A checker's line for damage found: "the file is damaged (Internal error :
// ksfbt line 1601)", or "(read fault)".
std::string damageText(int code);

}  // namespace quillet::storage
