// The main window's dispatch table: which handler an event of the main
// loop goes to. Rows are tested in order; the first that matches decides,
// and an event that matches no row is left to the window runtime.
#pragma once

#include <span>

namespace quillet::runtime {
struct LoopEvent;
}

namespace quillet::app {

struct DispatchRow {
  int event;          // 0: any event
  int first, last;    // control range; 0, 0 for window events
  int alsoControl;    // a second control with the same action (0: none)
  void (*action)();
  const char* name;   // for messages and tests
};

std::span<const DispatchRow> DispatchTable();

// The first row that matches `event`, or null.
const DispatchRow* MatchDispatch(const runtime::LoopEvent& event);

// Runs the handler of `event`, if any row matches.
void Dispatch(const runtime::LoopEvent& event);

// Leaves the main loop (ExitItem), once unsaved changes are settled.
void ExitProgram();
// The user closes the main window: it closes as Exit leaves the loop, unless
// the unsaved changes are kept (Cancel).
void CloseMainWindow();
// Opens the help file at the "CoolStuff" topic.
void ShowCoolStuff();

}  // namespace quillet::app
