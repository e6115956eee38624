/*
 * Checks the wording of the fatal report and the way it ends the program, first with the default
 * report on stderr, then with an installed hook. A fatal call ends its process, so it runs in a
 * child of the test, whose exit status and stderr are matched.
 */
#include "storage/internal_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quillet::storage {
namespace {

TEST(InternalErrorTest, TextNamesModuleAndCode) {
  EXPECT_EQ(internalErrorText(2179), "Internal error : ksfbt line 2179");
}

TEST(InternalErrorDeathTest, DefaultReportGoesToStderr) {
  EXPECT_EXIT(internalError(1183), ::testing::ExitedWithCode(kFatalExitStatus),
              "Runtime error: Internal error : ksfbt line 1183");
  EXPECT_EXIT(fatalRuntimeError(kReadFaultCode, kDiskReadFailure),
              ::testing::ExitedWithCode(kFatalExitStatus), "Read Fault : disk read failure");
}

TEST(InternalErrorDeathTest, InstalledHookReceivesTheReport) {
  auto hook = [](int code, std::string_view text) {
    std::fprintf(stderr, "hook got %d [%.*s]\n", code, static_cast<int>(text.size()), text.data());
  };
  // Set before the child starts, so that the child has the hook too.
  const FatalErrorHook before = setFatalErrorHook(hook);
  EXPECT_EXIT(internalError(701), ::testing::ExitedWithCode(kFatalExitStatus),
              "hook got 0 \\[Internal error : ksfbt line 701\\]");
  EXPECT_EXIT(fatalRuntimeError(kReadFaultCode, kDiskReadFailure),
              ::testing::ExitedWithCode(kFatalExitStatus), "hook got 330 \\[disk read failure\\]");
  // Setting a hook returns the one it replaces, here the test's own; putting back the former one
  // keeps later tests from reporting through it.
  EXPECT_TRUE(static_cast<bool>(setFatalErrorHook(before)));
}

}  // namespace
}  // namespace quillet::storage
