// The subcommands of quillet-tool, in one table. Each takes the words after
// its name and returns the process's exit status (exit_status.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/quillet-tool/exit_status.h"

namespace quillet::tool {

using Arguments = std::vector<std::string>;

struct Command {
  std::string_view name;
  int (*run)(const Arguments& args);
};

// Every command, in the order the help lists them.
std::span<const Command> commands();

int newCommand(const Arguments& args);
int sampleCommand(const Arguments& args);
int listCommand(const Arguments& args);
int checkCommand(const Arguments& args);
int exportChangesCommand(const Arguments& args);
int importChangesCommand(const Arguments& args);
int lastExportCommand(const Arguments& args);
int importCommand(const Arguments& args);
int exportCommand(const Arguments& args);
int queryCommand(const Arguments& args);
int duplicatesCommand(const Arguments& args);
int syncCommand(const Arguments& args);

}  // namespace quillet::tool
