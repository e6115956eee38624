/*
 * Runs table operations and posts the table layer's error code and text after each, success
 * included. A later call thus replaces the earlier outcome, so a failure must be read before the
 * next call.
 */
#include "app/table_calls.h"

#include "app/app_state.h"
#include "app/error_state.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/table_operation.h"
#include "tables/transactions.h"

namespace quillet::app {
namespace {
void postTableOutcome() { PostError(tables::errorCode(), tables::errorText()); }
}  // namespace

std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number) {
  tables::OperationArgs args;
  args.numbers[0] = number;
  std::int32_t value = tables::tableOperation(code, table, args);
  postTableOutcome();
  return value;
}

std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, const std::string& text) {
  // The text travels on the evaluation stack, not in args, so it is pushed before the operation
  // runs.
  tables::pushText(text);
  std::int32_t value = tables::tableOperation(code, table);
  postTableOutcome();
  return value;
}

std::int32_t CardFileCall(std::uint16_t code, std::int32_t number) { return TableCall(App().CardFile, code, number); }

void BeginCardFileTransaction(int seconds) {
  // The transaction takes a list of tables; here it holds the card file alone.
  tables::TableDeclaration* tables[] = {&App().CardFile};
  tables::beginTransaction(seconds, tables);
  postTableOutcome();
}

void CommitTransaction() {
  tables::commitTransactions();
  postTableOutcome();
}

}  // namespace quillet::app
