/*
 * Routes both kinds of fatal report through one function, which passes code and text to the
 * installed hook, or prints them to stderr without one, then ends the process.
 */
#include "storage/internal_error.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillet::storage {
namespace {

void printReport(int code, std::string_view text) {
  std::string line = "Runtime error: ";
  if (code == kReadFaultCode) {
    line += "Read Fault : ";
  } else if (code != 0) {
    line += "error " + std::to_string(code) + " : ";
  }
  line += text;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Built on first use, so a hook can be installed even during static initialization.
FatalErrorHook& currentHook() {
  static FatalErrorHook hook;
  return hook;
}

[[noreturn]] void report(int code, std::string_view text) {
  // Take a copy: the hook may install another one while it runs.
  FatalErrorHook hook = currentHook();
  if (hook) {
    hook(code, text);
  } else {
    printReport(code, text);
  }
  // Skips destructors and atexit handlers, so a hook must flush its own output before returning.
  std::_Exit(kFatalExitStatus);
}

}  // namespace

FatalErrorHook setFatalErrorHook(FatalErrorHook hook) {
  return std::exchange(currentHook(), std::move(hook));
}

std::string internalErrorText(int code) {
  std::string text = "Internal error : ";
  text += kEngineModuleName;
  text += " line ";
  text += std::to_string(code);
  return text;
}

void internalError(int code) { report(0, internalErrorText(code)); }

void fatalRuntimeError(int code, std::string_view extra) { report(code, extra); }

}  // namespace quillet::storage
