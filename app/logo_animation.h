// The logo animation: the card file in the corner flips through its cards
// on every tick of the main window's timer.
#pragma once

namespace quillet::app {

inline constexpr int kAnimationTimer = 20;  // hundredths of a second

// Timer event: shows the next of the five frames.
void AdvanceAnimation();
// Click on the logo: stops a running animation (back to the still image)
// or starts a stopped one.
void ToggleAnimation();
// The window lost the focus: the animation pauses on the frame shown.
void PauseAnimation();
// The window got the focus back: the animation runs again.
void ResumeAnimation();

}  // namespace quillet::app
