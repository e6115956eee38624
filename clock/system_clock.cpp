/*
 * Answers from two system clocks: the settable wall clock for dates and times of day, the steady
 * clock for measuring elapsed time.
 */
#include <chrono>
#include <ctime>

#include "clock/clock.h"

namespace quillet::clock {

namespace {

class SystemClock final : public Clock {
 public:
  LocalMoment now() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0; 10,000,000 nanoseconds make one hundredth.
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            // A leap second (tm_sec 60) counts as the last second of the minute.
            {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
             static_cast<int>(ts.tv_nsec / 10'000'000)}};
  }
  std::int64_t hundredths() const override {
    using namespace std::chrono;
    // Whole milliseconds, then tenths dropped: 1239 ms gives 123.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
  }
};

}  // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace quillet::clock
