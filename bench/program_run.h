// The program run for a section of the benchmark: its MainProcedure on
// the scripted runtime, started on a card file named in the profile.
#pragma once

#include <functional>
#include <string>

namespace quillet::runtime {
class ScriptedRuntime;
}

namespace quillet::bench {

// Runs the program on the card file at `path` with a fresh application
// state; `script` queues the user's actions and the measuring checkpoints.
// False when the script met a problem (printed on stderr).
bool runProgramOn(const std::string& path, const std::function<void(runtime::ScriptedRuntime&)>& script);

}  // namespace quillet::bench
