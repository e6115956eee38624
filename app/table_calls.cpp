/*
 * Runs table operations and, after each one, copies the table layer's error code and text to where
 * the application reads them. Successes are posted too, so an earlier failure doesn't linger.
 */
#include "app/table_calls.h"

#include "app/app_state.h"
#include "app/error_state.h"
#include "cards/card_file.h"
#include "tables/error_state.h"

namespace quillet::app {
namespace {
void postTableOutcome() { PostError(tables::errorCode(), tables::errorText()); }
}  // namespace

std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number) {
  // The returned value is the operation's result, not its success; callers learn of a failure from
  // the posted error.
  const cards::Outcome out = cards::runOperation(table, code, number);
  postTableOutcome();
  return out.value;
}

std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, const std::string& text) {
  const cards::Outcome out = cards::runOperation(table, code, text);
  postTableOutcome();
  return out.value;
}

std::int32_t CardFileCall(std::uint16_t code, std::int32_t number) {
  const cards::Outcome out = App().CardFileHandle.run(code, number);
  postTableOutcome();
  return out.value;
}

// Returns nothing, so a caller must check LastError() before it writes under the transaction.
void BeginCardFileTransaction(int seconds) {
  (void)App().CardFileHandle.begin(seconds);  // posted for ReportFailure
  postTableOutcome();
}

void CommitTransaction() {
  (void)cards::commitTransaction();  // posted for ReportFailure
  postTableOutcome();
}

}  // namespace quillet::app
