// File > Print... and Print Preview on the scripted runtime: the job holds
// the cards of the list shown, in its order, each once, and the form keeps
// what it showed.
#include "app/print_cards.h"

#include <gtest/gtest.h>

#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "cards/records.h"
#include "runtime/control_numbers.h"
#include "support/card_file_app.h"

namespace control = quillet::runtime::control;
namespace app = quillet::app;
namespace runtime = quillet::runtime;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;

namespace {

using PrintCardsTest = CardFileApp;

std::vector<std::string> names(const runtime::PrintJob& job) {
  std::vector<std::string> out;
  for (const runtime::PrintCard& c : job.cards) out.push_back(c.name);
  return out;
}

TEST_F(PrintCardsTest, TheShownTabsCardsPrintInListOrderAndTheFormKeepsItsEdits) {
  makeCardFile({{"Young", "Zoë", "", false, "Work"},
                {"Baker", "Ann", "", false, "Family"},
                {"Smith", "John", "Acme", true, "Work"}});
  rt.chooseTab(control::TabSheet, 3)
      .then([](ScriptedRuntime& r) { ASSERT_EQ(r.tabs(control::TabSheet).at(2).second, "Work"); })
      .type(control::FirstNameEntry, "Johnny")
      .click(control::PrintItem)
      .then([](ScriptedRuntime& r) {
        ASSERT_EQ(r.printed().size(), 1u);
        const runtime::PrintJob& job = r.printed()[0].job;
        EXPECT_EQ(r.printed()[0].mode, runtime::PrintMode::Print);
        EXPECT_EQ(job.title, "Quillet - cards.qlt - Work");
        // Smith is listed twice (by name and by company) and prints once,
        // at his first row.
        EXPECT_EQ(names(job), (std::vector<std::string>{"John Smith", "Zoë Young"}));
        EXPECT_EQ(job.cards[0].company, "Acme");
        // What was typed is still there, unsaved.
        EXPECT_EQ(r.text(control::FirstNameEntry), "Johnny");
        EXPECT_TRUE(r.enabled(control::SaveButton));
      })
      .answerMessageBox(runtime::ButtonNo)  // the typed name is not saved
      .chooseTab(control::TabSheet, 1)
      .click(control::PrintPreviewItem)
      .then([](ScriptedRuntime& r) {
        ASSERT_EQ(r.printed().size(), 2u);
        EXPECT_EQ(r.printed()[1].mode, runtime::PrintMode::Preview);
        EXPECT_EQ(r.printed()[1].job.title, "Quillet - cards.qlt");
        EXPECT_EQ(names(r.printed()[1].job), (std::vector<std::string>{"John Smith", "Ann Baker", "Zoë Young"}));
      });
  app::MainProcedure();
  EXPECT_EQ(rt.scriptLeft(), 0u);
}

TEST(PrintCardOf, NamesPhonesAndContentsLineByLine) {
  quillet::cards::CardRecord r{};
  quillet::cards::ClearRecord(r);
  quillet::base::assignFixed(r.COMPANY, "Acme");
  quillet::base::assignFixed(r.PHONES, "Work: 555-0100\r\nHome: 555-0101\r\n\r\n");
  quillet::base::assignFixed(r.CONTENTS, "12 Harbour Lane\r\n\r\nPorthaven");
  runtime::PrintCard c = app::PrintCardOf(r);
  EXPECT_EQ(c.name, "Acme");  // no name: the company it is listed by
  EXPECT_EQ(c.phones, (std::vector<std::string>{"Work: 555-0100", "Home: 555-0101"}));
  EXPECT_EQ(c.contents, (std::vector<std::string>{"12 Harbour Lane", "", "Porthaven"}));
  quillet::base::assignFixed(r.LASTNAME, "Baker");
  EXPECT_EQ(app::PrintCardOf(r).name, "Baker");
  quillet::base::assignFixed(r.FIRSTNAME, "Ann");
  EXPECT_EQ(app::PrintCardOf(r).name, "Ann Baker");
}

}  // namespace
