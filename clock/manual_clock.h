// A clock that moves only when told: tests and scripted runs set the moment
// the program sees, and let time pass in steps. Its count of hundredths
// follows the moment.
#pragma once

#include "clock/clock.h"

namespace quillet::clock {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(LocalMoment moment) : moment_(moment) {}
  LocalMoment now() const override { return moment_; }
  void set(LocalMoment moment) { moment_ = moment; }
  // Moves the moment on, carrying into the date.
  void advance(std::int64_t hundredths) override;

 private:
  LocalMoment moment_;
};

}  // namespace quillet::clock
