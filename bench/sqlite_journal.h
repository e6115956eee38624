// The two journal modes the SQLite peers run in, both with synchronous=FULL:
// the rollback journal and the write-ahead log.
#pragma once

#include <string>

namespace quillet::bench {

enum class Journal { Rollback, Wal };

// The pragma that puts a connection's main database (or `schema`) in `mode`.
inline std::string journalPragma(Journal mode, const std::string& schema = "main") {
  return "PRAGMA " + schema + ".journal_mode=" + (mode == Journal::Wal ? "WAL" : "DELETE");
}

// The peer's name with its mode, as the tables print it.
inline std::string journalName(const char* peer, Journal mode) {
  return std::string(peer) + (mode == Journal::Wal ? " WAL" : " rollback");
}

}  // namespace quillet::bench
