// Loading a card file, on the scripted runtime with real files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/main_procedure.h"
#include "cards/card_declarations.h"
#include "runtime/control_numbers.h"
#include "support/scripted_app.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"

namespace control = quillet::runtime::control;
namespace app = quillet::app;
using quillet::runtime::ScriptedRuntime;

namespace {

class CardFileLoadTest : public quillet::testing::ScriptedApp {
 protected:
  void SetUp() override {
    ScriptedApp::SetUp();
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
  std::string name = empty + std::string(64, ' ');
  quillet::cards::CardRecord record;
  quillet::tables::TableDeclaration d = quillet::cards::CardFileDeclaration(name, record);
  quillet::tables::tableOperation(quillet::tables::kCreateTable, d);
  quillet::tables::discardTableState(d);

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
