// The run time's list of open tables and whether a transaction runs on
// them (transactions.h keeps it; the process state holds it).
#pragma once

#include <cstdint>
#include <vector>

namespace quillet::tables {

struct TableDeclaration;

struct OpenTableEntry {
  TableDeclaration* table = nullptr;
  uint16_t mode = 0;
  bool joined = false;
};

struct RunTimeTransactions {
  bool active = false;
  std::vector<OpenTableEntry> open;
};

}  // namespace quillet::tables
