/*
 * Gives local time, month names, a monotonic clock in seconds and an absolute-deadline sleep.
 * Local time comes from a value pinned by PinClockForTest, else from GPR_FIXED_TIME when all six
 * fields parse, else from the system clock.
 */
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {
std::optional<LocalTime> g_pinned;

bool ParseFixedTime(const char* s, LocalTime& t) {
  return std::sscanf(s, "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                     &t.second) == 6;
}
}  // namespace

void PinClockForTest(std::optional<LocalTime> t) { g_pinned = t; }

LocalTime CurrentLocalTime() {
  if (g_pinned) return *g_pinned;
  LocalTime t;
  // A value with fewer than six readable fields falls through to the system clock, which then sets
  // every field.
  if (const char* fixed = std::getenv("GPR_FIXED_TIME"); fixed && ParseFixedTime(fixed, t)) return t;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

const char* MonthName(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};
  return (month >= 1 && month <= 12) ? names[month - 1] : "";
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void SleepSeconds(double seconds) {
  // The negated test returns at once for zero, negative and NaN durations.
  if (!(seconds > 0)) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  double end = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 + seconds;
  timespec until{};
  until.tv_sec = time_t(end);
  until.tv_nsec = long((end - double(until.tv_sec)) * 1e9);
  if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
  // The deadline is absolute, so a sleep broken by a signal resumes toward the same end rather
  // than starting over.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
