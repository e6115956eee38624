// A fixture that runs the application on the scripted runtime: a fresh
// application state, problems of the script reported as test failures.
#pragma once

#include <gtest/gtest.h>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/error_state.h"
#include "runtime/scripted_runtime.h"

namespace quillet::runtime {
inline void PrintTo(const LoopEvent& e, std::ostream* os) { *os << "{" << e.event << ", " << e.control << "}"; }
}  // namespace quillet::runtime

namespace quillet::testing {

class ScriptedApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAppState();
    rt.setProblemHandler([](const std::string& problem) { ADD_FAILURE() << "scripted runtime: " << problem; });
    app::UseRuntime(rt);
  }

  runtime::ScriptedRuntime rt;
};

}  // namespace quillet::testing
