// A store of cards measured by the table-level benchmark: the card file
// through the table layer, or SQLite with the same columns and index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/sqlite_journal.h"
#include "cards/records.h"

namespace quillet::bench {

class CardStore {
 public:
  virtual ~CardStore() = default;
  virtual std::string name() const = 0;
  virtual bool create(const std::string& dir) = 0;
  // Adds every card in one transaction.
  virtual bool addAll(const std::vector<cards::CardRecord>& cards) = 0;
  // Reads each card by its created stamp (live version); `found` counts them.
  virtual bool readEach(const std::vector<cards::CardRecord>& cards, std::size_t& found) = 0;
  // Visits every card in the order they were added.
  virtual bool scan(std::size_t& seen) = 0;
  // One durable save as the program makes it: the shown version rewritten
  // as deleted and the edited one added, in one transaction.
  virtual bool save(const cards::CardRecord& card, cards::Stamp changed) = 0;
  virtual std::uint64_t diskBytes() const = 0;
  virtual void close() = 0;

  const std::string& error() const { return error_; }
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

 private:
  std::string error_;
};

std::unique_ptr<CardStore> makeSqliteCardStore(Journal journal = Journal::Rollback);

}  // namespace quillet::bench
