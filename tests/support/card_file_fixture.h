// Card files on disk for the tests, through the card-file handle: a test
// file with its record and declaration, files made and filled through the
// table layer and read back, a fresh card file open in a folder of its own,
// a scratch folder, a forked child for runs that end the process (power
// cuts, fatal reports), and the interchange fixture files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"
#include "tables/table_declaration.h"
#include "tests/support/file_bytes.h"

namespace quillet::testing {

// A card or change file: the handle, its record and declaration named as
// the tests use them.
class TestFile {
 public:
  explicit TestFile(const std::string& path, bool changePrefix = false);

  // Runs an operation on the one key; answers the posted code.
  std::uint16_t op(std::uint16_t code, std::int32_t number = 0);
  std::int32_t value() const { return value_; }

 private:
  cards::CardFile file_;

 public:
  cards::CardRecord& record;
  tables::TableDeclaration& declaration;

 private:
  std::int32_t value_ = 0;
};

struct CardSpec {
  std::string last;
  cards::Stamp created;
  cards::Stamp changed;
  bool deleted = false;
  std::string contents{};
};

// A new card file whose header carries `lastExport`, holding `cards` in order.
void MakeCardFile(const std::string& path, cards::Stamp lastExport, const std::vector<CardSpec>& cards);

// A card listed under its name, in `category` (blank: on no category tab).
struct ListedCard {
  std::string last;
  std::string first;
  std::string category;
};

// A new card file as the program lists it: the header, made at 80000:1,
// then `cards` in order, made at 80000:2, 80000:3 and so on.
void MakeListedCardFile(const std::string& path, const std::vector<ListedCard>& cards);

// The live cards of a file after its header, as "LAST created changed
// CONTENTS" lines in key order; every one is also found by its key.
std::vector<std::string> LiveCards(const std::string& path);

// Every record after the header, deleted ones marked, in record order.
std::vector<std::string> AllRecords(const std::string& path);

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

// A fresh card file in a temporary folder of its own (the transaction
// file there too): made with its header record and left open as the
// program opens it.
class TestCardFile {
 public:
  explicit TestCardFile(const std::string& fileName = "cards.qlt");
  ~TestCardFile();
  TestCardFile(const TestCardFile&) = delete;
  TestCardFile& operator=(const TestCardFile&) = delete;

  // Adds the cards in one transaction.
  void add(const std::vector<cards::CardRecord>& cards);
  // Every record after the header, in record order.
  std::vector<cards::CardRecord> records();

  // The card file's handle, and its details opened for writing (no file
  // until the first write).
  cards::CardFile& handle() { return file_; }

  std::string folder;
  std::string path;

 private:
  cards::CardFile file_;

 public:
  cards::CardRecord& record;
  tables::TableDeclaration& declaration;
  cards::DetailsFile details;
};

// A card with the given fields, list keys built.
cards::CardRecord makeCard(const std::string& last, const std::string& first, const std::string& company,
                           unsigned char listByCompany, const std::string& phones, const std::string& category,
                           const std::string& contents, cards::Stamp created, cards::Stamp changed);

// Details holding a UID and these properties.
cards::CardDetails withUid(std::string uid, std::vector<std::string> properties = {});

// Adds to the details file at `detailsPath` (not open) a card row for
// `created` as another program might write it: no encoding of ours.
void AddUndecodableDetailsRow(const std::string& detailsPath, cards::Stamp created);

// The bytes of tests/interchange/fixtures/`name`.
std::string fixture(const std::string& name);

// A record's text field without trailing blanks.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  return std::string(base::clip(std::string_view(field, N)));
}

}  // namespace quillet::testing
