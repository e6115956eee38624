/*
 * Starts MainProcedure on a local scripted runtime, with the profile naming the card file and the
 * caller's script already applied. Each reported problem turns the result false.
 */
#include "bench/program_run.h"

#include <cstdio>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/error_state.h"
#include "app/main_procedure.h"
#include "cards/profile_entry.h"
#include "runtime/scripted_runtime.h"

namespace quillet::bench {

bool runProgramOn(const std::string& path, const std::function<void(runtime::ScriptedRuntime&)>& script) {
  app::ResetAppState();
  app::PostError(0);
  runtime::ScriptedRuntime rt;
  bool ok = true;
  rt.setProblemHandler([&ok](const std::string& p) {
    std::fprintf(stderr, "program: %s\n", p.c_str());
    ok = false;
  });
  // rt lives only in this call, so nothing may use it afterwards.
  app::UseRuntime(rt);
  rt.setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, path);
  script(rt);
  app::MainProcedure();
  app::ResetAppState();
  return ok;
}

}  // namespace quillet::bench
