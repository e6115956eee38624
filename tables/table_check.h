// The table layer's check of an open table, beside the engine's own
// (storage/tree/tree_check.h): the data counter against the data records, and for
// each key its counter and up-to-date mark against its index records, every
// index record against the data record it names and every data record
// against its index records.
#pragma once

#include <string>
#include <vector>

namespace quillet::tables {

struct TableDeclaration;

// The problems found in the open table, one line each ("<key label>: ..."
// for those of a key); none when the table is sound.
std::vector<std::string> checkTable(const TableDeclaration& table);

}  // namespace quillet::tables
