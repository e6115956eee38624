/*
 * Keeps the texts in one vector of the process state, its back being the top.
 */
#include "tables/evaluation_stack.h"

#include <vector>

#include "tables/process_state.h"

namespace quillet::tables {

namespace {

std::vector<std::string>& stack() { return processState().evaluationStack; }

}  // namespace

void pushText(std::string text) { stack().push_back(std::move(text)); }

std::string popText() {
  // back() must not be called on an empty vector.
  if (stack().empty()) return {};
  std::string top = std::move(stack().back());
  stack().pop_back();
  return top;
}

size_t stackDepth() { return stack().size(); }

}  // namespace quillet::tables
