/*
 * Turns the arguments of one ksftool command into an Options value. parseOptions walks them once:
 * anything not starting with "--" is a file, and every option takes the argument after it as its
 * value. Rules between options are tested only after the loop, so their order on the command line
 * does not matter. The first fault goes through usage, which prints it and makes the parse answer
 * false.
 */
#include "tools/ksftool/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/program_help.h"
#include "cli/standard_options.h"

namespace quillet::ksftool {

namespace {

// The whole text must be a number, so "12x" fails on *end. strtoull reports overflow only through
// errno, which therefore has to be cleared first. It also accepts a minus sign and wraps the
// value, so "-1" is refused by its first character.
bool parseNumber(const char* text, int base, std::uint64_t& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, base);
  if (errno != 0 || *end != '\0' || text[0] == '-') return false;
  out = value;
  return true;
}

// The first line of `path`, without its line end: a password kept in a file
// is not shown to other users in the process list, as one on the command
// line is.
bool readPasswordFile(const char* path, std::string& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  out.clear();
  // Stops at CR as well as LF, so a file with CR LF line ends does not leave a CR in the password.
  for (int c = std::fgetc(f); c != EOF && c != '\n' && c != '\r'; c = std::fgetc(f))
    out.push_back(static_cast<char>(c));
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// A wrong command line: the reason and the usage on standard error.
bool usage(const std::string& reason) {
  (void)cli::usageError(cli::kProgramHelp, reason);
  return false;
}

}  // namespace

bool parseOptions(std::span<char* const> args, bool applyOptions, Options& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      out.files.push_back(arg);
      continue;
    }
    // Taken whatever it looks like: in "--password --tcf" the password is "--tcf". Null when the
    // option is the last argument, which makes ok false.
    const char* value = i + 1 < args.size() ? args[i + 1] : nullptr;
    std::uint64_t number = 0;
    bool ok = value != nullptr;
    if (arg == "--password") {
      if (ok) out.password = value;
    } else if (arg == "--password-file") {
      ok = ok && readPasswordFile(value, out.password);
    } else if (!applyOptions) {
      // Every option below this branch belongs to applyOptions callers; for the others it is a bad
      // option even when well formed.
      ok = false;
    } else if (arg == "--tcf") {
      if (ok) out.tcf = value;
    } else if (arg == "--mode") {
      // Read as hexadecimal and held to 16 bits before the cast, so 1FFFF is refused instead of
      // being cut to FFFF.
      ok = ok && parseNumber(value, 16, number) && number <= 0xFFFF;
      out.mode = static_cast<std::uint16_t>(number);
    } else if (arg == "--crash-after-writes") {
      ok = ok && parseNumber(value, 10, out.crashAfterWrites);
    } else if (arg == "--drop-unsynced") {
      ok = ok && parseNumber(value, 10, number);
      out.dropUnsyncedSeed = number;
    } else if (arg == "--fail-write") {
      ok = ok && parseNumber(value, 10, out.failWrite);
    } else if (arg == "--lock-wait") {
      ok = ok && parseNumber(value, 10, number) && number <= 86400;
      out.lockWaitSeconds = static_cast<unsigned>(number);
    } else if (arg == "--hold-open") {
      ok = ok && parseNumber(value, 10, number) && number <= 86400;
      out.holdOpenSeconds = static_cast<unsigned>(number);
    } else {
      ok = false;
    }
    if (!ok) {
      return usage("bad option " + arg);
    }
    // Steps over the value just used, so that it is not taken for a file name.
    ++i;
  }
  if (out.files.empty()) {
    return usage("no file given");
  }
  if (out.failWrite != 0 && out.crashAfterWrites != 0) {
    return usage("--fail-write and --crash-after-writes exclude each other");
  }
  // Tests whether a seed was given, not its value, so seed 0 counts too. A crashAfterWrites of 0
  // means not set.
  if (out.dropUnsyncedSeed && out.crashAfterWrites == 0) {
    return usage("--drop-unsynced needs --crash-after-writes");
  }
  return true;
}

}  // namespace quillet::ksftool
