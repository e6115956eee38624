#include "tests/storage/support/crash_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/os/fault_file_system.h"

namespace quillet::storage::testing {
namespace {

// Forks, runs `child` (which must end the process) and answers the exit
// status, or -1 when the child did not exit normally.
int inChild(const std::function<void()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool runUntilPowerCut(const std::function<void()>& work, std::uint64_t cutAt,
                      std::optional<std::uint64_t> seed) {
  const int status = inChild([&] {
    FaultPlan plan;
    plan.kind = seed ? FaultPlan::Kind::kWriteCache : FaultPlan::Kind::kPowerCut;
    plan.at = cutAt;
    plan.seed = seed.value_or(0);
    installFaultPlan(plan);
    work();
  });
  EXPECT_TRUE(status == 0 || status == kPowerCutExitStatus) << "child ended with " << status;
  return status == kPowerCutExitStatus;
}

std::uint64_t countWrites(const std::function<void()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) < 0) return 0;
  const int status = inChild([&] {
    close(pipeEnds[0]);
    // Writes are numbered from 1, so a cut at 0 matches none and the layer only counts.
    ForwardingFileSystem* layer = installFaultPlan({FaultPlan::Kind::kPowerCut, 0, 0});
    work();
    const std::uint64_t writes = layer->writes();
    (void)!write(pipeEnds[1], &writes, sizeof writes);
  });
  // With the parent's own write end still open, the read below would block if the child had sent
  // nothing.
  close(pipeEnds[1]);
  std::uint64_t writes = 0;
  if (status != 0 || read(pipeEnds[0], &writes, sizeof writes) != sizeof writes) writes = 0;
  close(pipeEnds[0]);
  return writes;
}

}  // namespace quillet::storage::testing
