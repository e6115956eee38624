/*
 * Runs the about box in its own event loop: a failed open returns at once, and the OK button ends
 * the loop so the window is closed.
 */
#include "app/about_dialog.h"

#include "app/app_runtime.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

void AboutDialog() {
  runtime::WindowRuntime& rt = Runtime();
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kAboutDialog, {})) return;
  runtime::LoopEvent event;
  while (rt.eventLoopPass(event)) {
    if (event.event == runtime::event::Accepted && event.control == runtime::about_dialog::AboutOkButton)
      rt.endLoop();
  }
  rt.closeWindow();
}

}  // namespace quillet::app
