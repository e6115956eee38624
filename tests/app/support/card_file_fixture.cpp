/*
 * Makes a card file through the table layer, lets the program run on it, and reads back what the
 * run left. makeCardFile writes the header and the cards, closes the file and names it in the
 * profile, so it has to come before the program starts. stored, and live through it, open the file
 * again for each call and hand out copies of the records. Everything lies in one temporary folder,
 * which TearDown removes.
 */
#include "tests/app/support/card_file_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/profile_entry.h"
#include "cards/card_declarations.h"
#include "runtime/control_numbers.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "ui/fixed_text.h"

namespace quillet::testing {

namespace {

// The card file through the table layer, over a record buffer of its own.
class TestCardFile {
 public:
  // The declaration is tied to this record buffer: adding writes what the buffer holds, and
  // reading fills it.
  explicit TestCardFile(const std::string& path) : name_(path + std::string(64, ' ')) {
    cards::ClearRecord(record);
    decl_ = cards::CardFileDeclaration(name_, record);
  }
  // Closing here means the file is free again as soon as a helper returns.
  ~TestCardFile() {
    tables::tableOperation(tables::kCloseTable, decl_);
    tables::discardTableState(decl_);
  }
  // Passes number as the first argument and returns the operation's result, which stored uses for
  // the record position.
  std::int32_t run(std::uint16_t code, std::int32_t number = 0) {
    tables::OperationArgs args;
    args.numbers[0] = number;
    return tables::tableOperation(code, decl_, args);
  }
  bool ok() const { return tables::errorCode() == 0; }

  cards::CardRecord record;

 private:
  std::string name_;
  tables::TableDeclaration decl_;
};

}  // namespace

std::string StoredRecord::last() const { return std::string(ui::clip(ui::textOf(record.LASTNAME))); }

void CardFileApp::SetUp() {
  ScriptedApp::SetUp();
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-edit-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the new folder's name afterwards
  // and tests running side by side do not share one.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  tables::fileBackend().setTransactionFile(dir + "/test.tcf");
  ui::installProgramClock(&clock);
}

// The order matters: the card file is closed before its folder goes, and the clock is uninstalled
// before the member it points to is destroyed.
void CardFileApp::TearDown() {
  app::ResetAppState();  // closes the program's card file if still open
  ui::installProgramClock(nullptr);
  std::filesystem::remove_all(dir);
}

std::string CardFileApp::makeCardFile(const std::vector<TestCard>& cards) {
  path = dir + "/cards.qlt";
  TestCardFile f(path);
  f.run(tables::kCreateTable);
  f.run(tables::kOpenTable, tables::kModeOpenDenyWrite);
  EXPECT_TRUE(f.ok()) << tables::errorText();
  f.record.setCreated({80000, 1});
  f.record.setChanged({80000, 1});
  f.run(tables::kAddRecord);  // the header
  // Cards get rising stamps, 100 for the first and 200 for the second, so no two are alike.
  std::int32_t time = 100;
  for (const TestCard& c : cards) {
    cards::CardRecord& r = f.record;
    cards::ClearRecord(r);
    ui::assignFixed(r.LASTNAME, c.last);
    ui::assignFixed(r.FIRSTNAME, c.first);
    ui::assignFixed(r.COMPANY, c.company);
    r.LISTBYCOMPANY = c.listByCompany ? 1 : 0;
    ui::assignFixed(r.CATEGORY, c.category);
    // The keys are built from the fields above, so this comes after them and before the add.
    cards::BuildListKeys(r);
    r.setCreated({90000, time});
    r.setChanged({90000, time});
    time += 100;
    f.run(tables::kAddRecord);
    EXPECT_TRUE(f.ok()) << tables::errorText();
  }
  rt.setProfile(app::kProfileFile, app::kProfileSection, app::kProfileKey, path);
  return path;
}

std::vector<StoredRecord> CardFileApp::stored() const {
  TestCardFile f(path);
  f.run(tables::kOpenTable, tables::kModeOpenDenyNone);
  EXPECT_TRUE(f.ok()) << tables::errorText();
  std::vector<StoredRecord> out;
  f.run(tables::kSetRecordOrder);
  f.run(tables::kNextRecord);  // the header
  while (true) {
    f.run(tables::kNextRecord);
    // The first failed read ends the list; deleted records are kept in it.
    if (!f.ok()) break;
    out.push_back({f.run(tables::kRecordPointer), f.record});
  }
  return out;
}

std::vector<StoredRecord> CardFileApp::live() const {
  std::vector<StoredRecord> out;
  for (const StoredRecord& r : stored())
    if (!r.deleted()) out.push_back(r);
  return out;
}

std::vector<std::string> CardFileApp::rows() const { return rt.rows(runtime::control::CardListBox); }

}  // namespace quillet::testing
