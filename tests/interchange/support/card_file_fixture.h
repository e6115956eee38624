// A fresh card file in a temporary folder for the interchange tests: made
// with its header record and opened as the program opens it, plus the
// fixture files of tests/interchange/fixtures.
#pragma once

#include <string>
#include <vector>

#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::interchange::testing {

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

  std::string folder;
  std::string path;
  std::string nameVariable;
  cards::CardRecord record{};
  tables::TableDeclaration declaration;
};

// A card with the given fields, list keys built.
cards::CardRecord makeCard(const std::string& last, const std::string& first,
                           const std::string& company, unsigned char listByCompany,
                           const std::string& phones, const std::string& category,
                           const std::string& contents, cards::Stamp created, cards::Stamp changed);

// The bytes of tests/interchange/fixtures/`name`.
std::string fixture(const std::string& name);

// A record's text field without trailing blanks.
template <std::size_t N>
std::string text(const char (&field)[N]) {
  std::string s(field, N);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace quillet::interchange::testing
