// Event numbers delivered by the window runtime's event loop, and the key
// codes reported for alert keys.
#pragma once

namespace quillet::runtime {

namespace event {
inline constexpr int Accepted = 1;       // button pressed, menu item chosen, entry left changed
inline constexpr int NewSelection = 2;   // list row, tab or drop-down choice changed by the user
inline constexpr int AlertKey = 15;      // a registered key that the control does not process
inline constexpr int PreAlertKey = 16;   // a registered key, before the control processes it
inline constexpr int Selected = 257;     // a control got the focus
inline constexpr int CloseWindow = 513;  // the user closed the window (default action: end the loop)
inline constexpr int LoseFocus = 517;    // the window lost the focus
inline constexpr int GainFocus = 518;    // the window got the focus
inline constexpr int Timer = 523;        // the window's timer ran out
}  // namespace event

// Codes returned by WindowRuntime::keyCode() for the keys and clicks that
// controls register as alert keys.
namespace key {
inline constexpr int MouseLeft2 = 5;  // double click of the left button
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
}  // namespace key

}  // namespace quillet::runtime
