// Card files on disk for the exchange tests: a scratch folder, files made
// and filled through the table layer, their live cards read back, and a
// forked child for runs that end the process (power cuts, fatal reports).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::cards::testing {

// A card or change file: a declaration over a name and a record buffer of
// its own.
class TestFile {
 public:
  explicit TestFile(const std::string& path, bool changePrefix = false);
  ~TestFile();
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;

  // Runs an operation on the one key; answers the posted code.
  std::uint16_t op(std::uint16_t code, std::int32_t number = 0);
  std::int32_t value() const { return value_; }

  CardRecord record;
  tables::TableDeclaration declaration;

 private:
  std::string name_;
  std::int32_t value_ = 0;
};

struct CardSpec {
  std::string last;
  Stamp created;
  Stamp changed;
  bool deleted = false;
  std::string contents{};
};

// A new card file whose header carries `lastExport`, holding `cards` in order.
void MakeCardFile(const std::string& path, Stamp lastExport, const std::vector<CardSpec>& cards);

// The live cards of a file after its header, as "LAST created changed
// CONTENTS" lines in key order; every one is also found by its key.
std::vector<std::string> LiveCards(const std::string& path);

// Every record after the header, deleted ones marked, in record order.
std::vector<std::string> AllRecords(const std::string& path);

// The file's bytes.
std::string FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A fresh folder, removed afterwards; XDG_STATE_HOME points into it.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs `work` in a forked child and answers its exit status (-1 when it
// did not exit normally).
int InChild(const std::function<void()>& work);

// The positioned writes `work` makes, counted in a forked child.
std::uint64_t WritesInChild(const std::function<void()>& work);

}  // namespace quillet::cards::testing
