// Loading a card file, on the scripted runtime with real files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/card_list.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "support/scripted_app.h"
#include "tables/operation_codes.h"
#include "tests/support/card_file_fixture.h"

namespace control = quillet::runtime::control;
namespace app = quillet::app;
namespace cards = quillet::cards;
namespace tables = quillet::tables;
using quillet::runtime::ScriptedRuntime;

namespace {

class CardFileLoadTest : public quillet::testing::ScriptedApp {
 protected:
  void SetUp() override {
    ScriptedApp::SetUp();
    // A folder per test: ctest runs the tests of this file side by side.
    folder /= ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillet-app-card-file-load";
};

// A card file holding no record at all (made by another program, or a New
// whose first record failed): nothing of the file before stands for its header.
TEST_F(CardFileLoadTest, AFileWithoutHeaderRecordKeepsNoHeaderOfTheFileBefore) {
  std::string withHeader = (folder / "cards.qlt").string(), empty = (folder / "empty.qlt").string();
  ASSERT_EQ(quillet::testing::TestFile(empty).op(tables::kCreateTable), 0);

  rt.cancelFileDialog();  // no profile: the open dialog at start
  rt.answerFileDialog(withHeader).click(control::NewFileItem);
  rt.then([](ScriptedRuntime&) {
    EXPECT_NE(app::App().HeaderPosition, 0);
    EXPECT_NE(app::App().LastExportDate, 0);
  });
  rt.answerFileDialog(empty).click(control::OpenFileItem);
  rt.then([](ScriptedRuntime&) {
    EXPECT_EQ(app::App().HeaderPosition, 0);
    EXPECT_EQ(app::App().LastExportDate, 0);
    EXPECT_EQ(app::App().LastExportTime, 0);
  });
  app::MainProcedure();
}

}  // namespace

namespace {

// A find-result tab made on the file before has gone, but FindTab keeps its
// number; a category tab of the next file may get that number and stays.
TEST_F(CardFileLoadTest, ACategoryTabWithTheNumberOfAFindTabGoneStays) {
  std::string plain = (folder / "plain.qlt").string(), sorted = (folder / "sorted.qlt").string();
  quillet::testing::MakeListedCardFile(plain, {{"Adams", "", ""}});
  quillet::testing::MakeListedCardFile(sorted, {{"Adams", "", "Work"}});
  rt.setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, plain);
  rt.then([](ScriptedRuntime&) { app::App().FindTab = control::FirstAddedTab; });
  rt.answerFileDialog(sorted).click(control::OpenFileItem);
  rt.chooseTab(control::TabSheet, 2);
  rt.then([](ScriptedRuntime& r) {
    EXPECT_TRUE(r.exists(control::FirstAddedTab));
    EXPECT_EQ(r.choice(control::TabSheet), 2);
    EXPECT_EQ(quillet::base::clip(quillet::base::textOf(app::App().CurrentCategory)), "Work");
  });
  rt.chooseTab(control::TabSheet, 1);
  rt.then([](ScriptedRuntime& r) { EXPECT_EQ(r.caption(control::FirstAddedTab), "Work"); });
  app::MainProcedure();
}

// A new category while the find-result tab is there: that tab goes, and the
// category's tab takes the place after the category tabs.
TEST_F(CardFileLoadTest, ANewCategoryTakesThePlaceOfTheFindTab) {
  rt.cancelFileDialog();
  rt.then([](ScriptedRuntime& r) {
    r.createTab(control::FirstAddedTab, control::TabSheet);
    r.setCaption(control::FirstAddedTab, "Smith");
    r.disable(control::FirstAddedTab);  // tells the find tab from a new one
    app::App().FindTab = control::FirstAddedTab;
    app::App().FindTabShown = true;
    quillet::base::assignFixed(app::App().QLT.CATEGORY, "Home");
    app::AddCategory();
    EXPECT_EQ(r.caption(control::FirstAddedTab), "Home");
    EXPECT_TRUE(r.enabled(control::FirstAddedTab));
    EXPECT_FALSE(r.exists(control::FirstAddedTab + 1));
  });
  app::MainProcedure();
}

}  // namespace
