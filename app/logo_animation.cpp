/*
 * Flips the logo through numbered images on timer ticks, with the timer's own interval as the
 * running state: zero means stopped.
 */
#include "app/logo_animation.h"

#include <string>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"

namespace quillet::app {
namespace {
constexpr int kFrames = 5;
constexpr const char* kStillImage = "~Quillet.ico";
}  // namespace

void AdvanceAnimation() {
  AppState& s = App();
  // Wraps after the last frame: 4 gives 5, 5 gives 1, and a step of 0 gives 1.
  s.AnimationStep = s.AnimationStep >= kFrames ? 1 : s.AnimationStep + 1;
  runtime::WindowRuntime& rt = Runtime();
  rt.setImage(runtime::control::LogoImage, "~Quillet" + std::to_string(s.AnimationStep) + ".ico");
  rt.refresh(runtime::control::LogoImage);
}

void ToggleAnimation() {
  runtime::WindowRuntime& rt = Runtime();
  if (rt.timer() == 0) {
    rt.setTimer(kAnimationTimer);
    return;
  }
  // AnimationStep is left alone, so a restart goes on with the frame after the last one shown.
  rt.setTimer(0);
  rt.setImage(runtime::control::LogoImage, kStillImage);
}

void PauseAnimation() { Runtime().setTimer(0); }

void ResumeAnimation() { Runtime().setTimer(kAnimationTimer); }

}  // namespace quillet::app
