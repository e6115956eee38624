// The exit statuses of every quillet-tool command, so that a script reads
// them the same whatever it ran.
#pragma once

#include "cli/standard_options.h"

namespace quillet::tool {

enum ExitStatus : int {
  kDone = 0,                      // the command did its work
  kFailed = 1,                    // it failed: the reason is on standard error
  kUsage = cli::kUsageStatus,     // the command line was wrong
  kPassedOver = 3,                // done, but entries were passed over, cut or not kept whole (named on standard error)
};

}  // namespace quillet::tool
