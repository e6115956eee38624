/*
 * Makes real card files on disk for the tests and reads them back. The constructor creates a
 * temporary folder, creates and opens the table in it and adds the header as the first record;
 * add() then appends cards, and records() returns them without that header. Cards pass through the
 * one `record` buffer that the declaration is bound to, so each of these calls overwrites what it
 * held. The destructor closes the table before it deletes the folder.
 */
#include "card_file_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cards/card_declarations.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"
#include "ui/fixed_text.h"

namespace quillet::interchange::testing {

namespace {

// A failed ASSERT leaves only this helper: the test is marked as failed, but the caller carries on
// with its next step.
void run(uint16_t code, tables::TableDeclaration& d, int32_t number = 0) {
  tables::OperationArgs args;
  args.numbers[0] = number;
  tables::tableOperation(code, d, args);
  ASSERT_EQ(tables::errorCode(), 0) << code << ": " << tables::errorText();
}

}  // namespace

TestCardFile::TestCardFile(const std::string& fileName) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-interchange-XXXXXX").string();
  // mkdtemp writes the folder's real name over the X's, so it needs the string's own writable
  // buffer.
  folder = mkdtemp(pattern.data());
  path = folder + "/" + fileName;
  nameVariable.assign(4096, ' ');
  // Overwrites the start of the blanks, so the variable stays 4096 characters long with the path
  // padded by spaces.
  nameVariable.replace(0, path.size(), path);
  declaration = cards::CardFileDeclaration(nameVariable, record);
  tables::fileBackend().setTransactionFile(folder + "/test.tcf");
  run(tables::kCreateTable, declaration);
  run(tables::kOpenTable, declaration, tables::kModeOpenDenyWrite);
  cards::ClearRecord(record);
  // NewCardsGetDistinctCreatedStamps starts its set with this stamp, so the two must change
  // together.
  record.setCreated({80000, 100});
  record.setChanged({80000, 100});
  run(tables::kAddRecord, declaration);
}

TestCardFile::~TestCardFile() {
  tables::tableOperation(tables::kCloseTable, declaration);
  tables::discardTableState(declaration);
  std::filesystem::remove_all(folder);
}

void TestCardFile::add(const std::vector<cards::CardRecord>& cards) {
  // Adds all cards in a single transaction, so they are committed together.
  tables::TableDeclaration* list[] = {&declaration};
  tables::beginTransaction(1, list);
  ASSERT_EQ(tables::errorCode(), 0) << tables::errorText();
  for (const cards::CardRecord& c : cards) {
    record = c;
    run(tables::kAddRecord, declaration);
  }
  tables::commitTransactions();
  ASSERT_EQ(tables::errorCode(), 0) << tables::errorText();
}

std::vector<cards::CardRecord> TestCardFile::records() {
  std::vector<cards::CardRecord> out;
  tables::tableOperation(tables::kSetRecordOrder, declaration);
  // The first record in the file is the header, which is no card. The loop stops at the first
  // error, and running past the last record counts as one.
  bool header = true;
  while (true) {
    tables::tableOperation(tables::kNextRecord, declaration);
    if (tables::errorCode() != 0) break;
    if (!header) out.push_back(record);
    header = false;
  }
  return out;
}

cards::CardRecord makeCard(const std::string& last, const std::string& first,
                           const std::string& company, unsigned char listByCompany,
                           const std::string& phones, const std::string& category,
                           const std::string& contents, cards::Stamp created, cards::Stamp changed) {
  cards::CardRecord r;
  cards::ClearRecord(r);
  ui::assignFixed(r.LASTNAME, last);
  ui::assignFixed(r.FIRSTNAME, first);
  ui::assignFixed(r.COMPANY, company);
  r.LISTBYCOMPANY = listByCompany;
  ui::assignFixed(r.PHONES, phones);
  ui::assignFixed(r.CATEGORY, category);
  ui::assignFixed(r.CONTENTS, contents);
  r.setCreated(created);
  r.setChanged(changed);
  // Comes after the names, company and LISTBYCOMPANY are set, because the list keys are built from
  // the record's fields.
  cards::BuildListKeys(r);
  return r;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLET_SOURCE_DIR) + "/tests/interchange/fixtures/" + name,
                   std::ios::binary);
  // A missing fixture file marks the test as failed, and the caller then gets an empty string.
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quillet::interchange::testing
