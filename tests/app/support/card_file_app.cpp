/*
 * Gives each test a temporary folder with a real card file and reads that file back afterwards.
 * SetUp() makes the folder and fixes the clock, makeCardFile() writes the file and names it in the
 * profile, and after the program has run, stored() and live() open the file again to show what was
 * saved. makeCardFile() has to come before the program starts, because start-up reads the profile.
 */
#include "tests/app/support/card_file_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/fixed_text.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::testing {

std::string StoredRecord::last() const { return std::string(base::clip(base::textOf(record.LASTNAME))); }

void CardFileApp::SetUp() {
  ScriptedApp::SetUp();
  // mkdtemp() replaces the six X's in place, so it needs a writable string; afterwards `pattern`
  // holds the folder's real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-edit-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  tables::fileBackend().setTransactionFile(dir + "/test.tcf");
  clock::install(&clock);
}

void CardFileApp::TearDown() {
  // The file is closed before its folder is removed, and the clock is uninstalled before the
  // member it points to is destroyed.
  app::ResetAppState();  // closes the program's card file if still open
  clock::install(nullptr);
  std::filesystem::remove_all(dir);
}

std::string CardFileApp::makeCardFile(const std::vector<TestCard>& cards) {
  path = dir + "/cards.qlt";
  TestFile f(path);
  f.op(tables::kCreateTable);
  EXPECT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0) << tables::errorText();
  f.record.setCreated({80000, 1});
  f.record.setChanged({80000, 1});
  f.op(tables::kAddRecord);  // the header
  std::int32_t time = 100;
  for (const TestCard& c : cards) {
    cards::CardRecord& r = f.record;
    // `r` is the file's one record buffer, so the card before it must be cleared out first.
    cards::ClearRecord(r);
    base::assignFixed(r.LASTNAME, c.last);
    base::assignFixed(r.FIRSTNAME, c.first);
    base::assignFixed(r.COMPANY, c.company);
    r.LISTBYCOMPANY = c.listByCompany ? 1 : 0;
    base::assignFixed(r.CATEGORY, c.category);
    cards::BuildListKeys(r);
    r.setCreated({90000, time});
    r.setChanged({90000, time});
    time += 100;
    EXPECT_EQ(f.op(tables::kAddRecord), 0) << tables::errorText();
  }
  rt.setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, path);
  return path;
}

std::vector<StoredRecord> CardFileApp::stored() const {
  TestFile f(path);
  EXPECT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyNone), 0) << tables::errorText();
  std::vector<StoredRecord> out;
  f.op(tables::kSetRecordOrder);
  f.op(tables::kNextRecord);  // the header
  while (f.op(tables::kNextRecord) == 0) {
    // Fetches the current record's position, which value() returns on the next line.
    f.op(tables::kRecordPointer);
    out.push_back({f.value(), f.record});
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
