// System clock with a replaceable source for tests.
#include "base/Clock.h"

#include <atomic>

namespace us {
namespace {

void SystemLocalTime(SYSTEMTIME* out) { ::GetLocalTime(out); }

int64_t SystemUnixTime() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    // FILETIME counts 100 ns from 1601-01-01; 11644473600 s lie between the epochs.
    return static_cast<int64_t>(t.QuadPart / 10000000ULL) - 11644473600LL;
}

const ClockSource kSystemClock{&SystemLocalTime, &SystemUnixTime};
std::atomic<const ClockSource*> g_clock{&kSystemClock};

}  // namespace

SYSTEMTIME LocalTimeNow() {
    SYSTEMTIME st;
    g_clock.load()->localTime(&st);
    return st;
}

int64_t UnixTimeNow() { return g_clock.load()->unixTime(); }

void SetClockSource(const ClockSource* source) { g_clock.store(source ? source : &kSystemClock); }

}  // namespace us
