// The question about unsaved edits when the save that Yes starts fails:
// the command that asked stops, the form keeps the edits and the file the
// card as it was. The user's sessions with the question are scenario
// scripts (tests/scenarios/unsaved_*.play); this one needs a failing write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "support/card_file_app.h"
#include "support/operation_fault.h"
#include "tables/operation_codes.h"

namespace control = quillet::runtime::control;
namespace app = quillet::app;
namespace base = quillet::base;
namespace ui = quillet::ui;
namespace tables = quillet::tables;
using quillet::runtime::ButtonNo;
using quillet::runtime::ButtonOk;
using quillet::runtime::ButtonYes;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;
using quillet::testing::OperationFault;

namespace {

class UnsavedChangesTest : public CardFileApp {
 protected:
  OperationFault fault;
};

TEST_F(UnsavedChangesTest, AFailedSaveAfterYesStopsTheCommand) {
  // Lambdas of the test body, so that they reach the fixture's members.
  struct Case {
    const char* command;
    std::function<void()> queue;  // the command, with its dialog's answer
    std::function<void(ScriptedRuntime&)> stopped;
  };
  const std::string title = "Quillet - A Personal Card File (";
  const Case cases[] = {
      {"Open",
       [this] {
         std::filesystem::copy_file(path, dir + "/other.qlt");
         rt.answerFileDialog(dir + "/other.qlt");
         rt.click(control::OpenFileItem);
       },
       [&](ScriptedRuntime& r) {
         EXPECT_EQ(r.caption(0), title + path + ")");
         EXPECT_EQ(base::clip(base::textOf(app::App().CardFileName)), path);
       }},
      {"New",
       [this] {
         rt.answerFileDialog(dir + "/new.qlt");
         rt.click(control::NewFileItem);
       },
       [&](ScriptedRuntime& r) {
         EXPECT_FALSE(std::filesystem::exists(dir + "/new.qlt"));
         EXPECT_EQ(r.caption(0), title + path + ")");
       }},
      {"Exit", [this] { rt.click(control::ExitItem); }, [](ScriptedRuntime& r) { EXPECT_TRUE(r.hasWindow()); }},
      {"a tab", [this] { rt.chooseTab(control::TabSheet, 2); },
       [](ScriptedRuntime& r) { EXPECT_EQ(r.choice(control::TabSheet), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TearDown();
    SetUp();
    makeCardFile({{"Adams", "Ann", "", false, "Work"}, {"Baker", "Bob"}});
    const std::size_t seen = rt.messageBoxes().size();  // one runtime for all cases
    rt.enter(control::FirstNameEntry, "Annette").then([&](ScriptedRuntime&) { fault.arm(tables::kPutRecord); });
    rt.answerMessageBox(ButtonYes).answerMessageBox(ButtonOk);
    c.queue();
    bool checked = false;
    rt.then([&](ScriptedRuntime& r) {
      fault.disarm();
      ASSERT_EQ(r.messageBoxes().size(), seen + 2);
      EXPECT_EQ(r.messageBoxes()[seen].text, "Save changes to this card?");
      EXPECT_EQ(r.messageBoxes()[seen + 1].caption, "Can't Save Card");
      c.stopped(r);
      EXPECT_EQ(r.text(control::FirstNameEntry), "Annette");
      EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Ann", "Baker, Bob"}));
      checked = true;
    });
    rt.answerMessageBox(ButtonNo);  // at the close: the edits go
    app::MainProcedure();
    EXPECT_TRUE(checked);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(base::clip(base::textOf(stored()[0].record.FIRSTNAME)), "Ann");
    EXPECT_FALSE(stored()[0].deleted());
  }
}

}  // namespace
