// The about box.
#pragma once

namespace quillet::app {

// Shows the about box until its OK button is pressed.
void AboutDialog();

}  // namespace quillet::app
