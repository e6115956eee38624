#include "ui/program_clock.h"

#include <ctime>

namespace quillet::ui {
namespace {

class SystemClock final : public Clock {
 public:
  LocalMoment now() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            // A leap second (tm_sec 60) counts as the last second of the minute.
            {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
             static_cast<int>(ts.tv_nsec / 10'000'000)}};
  }
};

const Clock* installed = nullptr;

}  // namespace

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

const Clock& programClock() { return installed ? *installed : systemClock(); }

const Clock* installProgramClock(const Clock* clock) {
  const Clock* previous = installed;
  installed = clock;
  return previous;
}

std::int32_t TODAY(const Clock& clock) { return standardDate(clock.now().date); }
std::int32_t TODAY() { return TODAY(programClock()); }

std::int32_t CLOCK(const Clock& clock) { return standardTime(clock.now().time); }
std::int32_t CLOCK() { return CLOCK(programClock()); }

int currentYear() { return programClock().now().date.year; }

}  // namespace quillet::ui
