/*
 * Keeps a plain pointer to the runtime installed last; the caller owns that object and must keep
 * it alive meanwhile.
 */
#include "app/app_runtime.h"

#include <cstdio>
#include <cstdlib>

namespace quillet::app {
namespace {
runtime::WindowRuntime* installed = nullptr;
}

void UseRuntime(runtime::WindowRuntime& runtime) { installed = &runtime; }

runtime::WindowRuntime& Runtime() {
  if (!installed) {
    std::fprintf(stderr, "quillet: no window runtime installed\n");
    std::abort();
  }
  return *installed;
}

}  // namespace quillet::app
