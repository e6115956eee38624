/*
 * Holds the fixed table that ties each subcommand's name to the function that runs it, and gives
 * it out as a read-only view.
 */
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

constexpr Command kCommands[] = {
    {"new", newCommand},
    {"sample", sampleCommand},
    {"list", listCommand},
    {"check", checkCommand},
    {"export-changes", exportChangesCommand},
    {"import-changes", importChangesCommand},
    {"last-export", lastExportCommand},
    {"import", importCommand},
    {"export", exportCommand},
    {"query", queryCommand},
    {"duplicates", duplicatesCommand},
    {"sync", syncCommand},
};

}  // namespace

// The span points at a constant with static lifetime, so callers may keep it.
std::span<const Command> commands() { return kCommands; }

}  // namespace quillet::tool
