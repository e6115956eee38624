// Card files of sample cards for the program-level sections of the
// benchmark: written through the table layer as the New command and a
// transaction of adds would write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/records.h"

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::bench {

// Runs a table operation; false, with the posted text on stderr, when it failed.
bool tableCall(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0);

// An empty folder DIR/NAME for a section's files, with the transaction
// control file inside it.
std::string freshFolder(const std::string& dir, const char* name);

// `n` sample cards drawn from seed 1.
std::vector<cards::CardRecord> sampleCards(std::size_t n);

// A new card file with its header record, then `cards` in one transaction.
bool writeCardFile(const std::string& path, const std::vector<cards::CardRecord>& cards);

}  // namespace quillet::bench
