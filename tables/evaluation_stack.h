// The run time's evaluation stack of texts: text arguments of a table
// operation are pushed before the call, and text results are pushed by it.
#pragma once

#include <string>

namespace quillet::tables {

void pushText(std::string text);
// The last pushed text, removed; empty when the stack is empty.
std::string popText();
size_t stackDepth();

}  // namespace quillet::tables
