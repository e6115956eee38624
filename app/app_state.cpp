#include "app/app_state.h"

#include <memory>

#include "cards/card_declarations.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"
#include "ui/fixed_text.h"

namespace quillet::app {
namespace {
std::unique_ptr<AppState> state;
}

AppState::AppState() {
  cards::ClearRecord(QLT);
  cards::ClearRecord(CHG);
  cards::ClearRecord(ShownCopy);
  for (std::span<char> text : {std::span<char>(CardFileName), std::span<char>(ChangeFileName),
                               std::span<char>(CurrentCategory), std::span<char>(CurrentText),
                               std::span<char>(FindText)})
    ui::blankFixed(text);
  CardFile = cards::CardFileDeclaration(CardFileName, QLT);
  ChangeFile = cards::ChangeFileDeclaration(ChangeFileName, CHG);
}

AppState::~AppState() {
  // A state dropped with a file open (a test that runs the program again)
  // closes it, so no table state outlives its declaration.
  for (tables::TableDeclaration* table : {&CardFile, &ChangeFile}) {
    if (!tables::findTableState(*table)) continue;
    tables::tableOperation(tables::kCloseTable, *table);
    tables::discardTableState(*table);
  }
}

bool ShowingAllCards(const AppState& s) { return ui::clip(ui::textOf(s.CurrentCategory)) == "ALL"; }

AppState& App() {
  if (!state) state = std::make_unique<AppState>();
  return *state;
}

void ResetAppState() { state = std::make_unique<AppState>(); }

}  // namespace quillet::app
