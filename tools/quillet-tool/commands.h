// The subcommands of quillet-tool. Each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace quillet::tool {

int newCommand(const std::vector<std::string>& args);
int sampleCommand(const std::vector<std::string>& args);
int listCommand(const std::vector<std::string>& args);
int checkCommand(const std::vector<std::string>& args);
int exportChangesCommand(const std::vector<std::string>& args);
int importChangesCommand(const std::vector<std::string>& args);
int lastExportCommand(const std::vector<std::string>& args);
int importCommand(const std::vector<std::string>& args);
int exportCommand(const std::vector<std::string>& args);
int queryCommand(const std::vector<std::string>& args);
int duplicatesCommand(const std::vector<std::string>& args);
int syncCommand(const std::vector<std::string>& args);

}  // namespace quillet::tool
