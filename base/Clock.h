// The clock every time-dependent piece reads: local time for the log, Unix time
// for the size query. Tests replace it to cross midnight on demand.
#pragma once
#include <windows.h>

#include <cstdint>

namespace us {

struct ClockSource {
    void (*localTime)(SYSTEMTIME* out);
    int64_t (*unixTime)();
};

SYSTEMTIME LocalTimeNow();
// Whole seconds since 1970-01-01 00:00 UTC.
int64_t UnixTimeNow();

// Installs a replacement clock (nullptr puts the system clock back). The source
// must outlive its use; set it before other threads read the clock.
void SetClockSource(const ClockSource* source);

}  // namespace us
