// Calendar time. In driven mode the system time is a fixed date plus the driven
// clock, the same for UTC and local time, so that tests see stable stamps.
#include <ctime>

#include "platform/base/clock.h"
#include "platform/base/internal.h"

namespace {

constexpr uint64_t kTicksPerMs = 10000;                  // FILETIME counts 100 ns
constexpr uint64_t kUnixEpochTicks = 116444736000000000;  // 1601-01-01 .. 1970-01-01
// The time shown when the driven clock reads 0, until SetDrivenDate replaces it.
uint64_t g_drivenBase = kUnixEpochTicks + 1041379200ull * 10000000ull;  // 2003-01-01 00:00 UTC

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so a leap day comes last and January and February belong to the
  // year before: 1970-01-01 becomes year 1969, day 306.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  // From March on, five months take 153 days (31, 30, 31, 30, 31); April, month 1, gives 155 / 5 =
  // 31 days before it.
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of DaysFromCivil: the 400-year era of 146097 days comes off first, then the March-based
// year, month and day.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  // Leap days come out before the division, or a leap day would open the next year: doe 1460 gives
  // 1459 / 365 = 3, not 4.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = int64_t(yoe) + era * 400 + (*m <= 2);
}

void TicksToSystemTime(uint64_t ticks, SYSTEMTIME* st) {
  uint64_t ms = ticks / kTicksPerMs;
  int64_t days = int64_t(ms / 86400000) - 134774;  // 1601 .. 1970
  uint64_t rem = ms % 86400000;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  st->wYear = WORD(y);
  st->wMonth = WORD(m);
  st->wDay = WORD(d);
  // Adding 11 keeps the sum positive for days before 1970: 1601-01-01 gives (-3 + 11) % 7 = 1, a
  // Monday, with Sunday as 0.
  st->wDayOfWeek = WORD(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = WORD(rem / 3600000);
  st->wMinute = WORD(rem / 60000 % 60);
  st->wSecond = WORD(rem / 1000 % 60);
  st->wMilliseconds = WORD(rem % 1000);
}

uint64_t NowTicks(bool local) {
  if (plat::clock::IsDriven()) return g_drivenBase + uint64_t(plat::clock::Now()) * kTicksPerMs;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64_t secs = ts.tv_sec;
  if (local) {
    tm t;
    localtime_r(&ts.tv_sec, &t);
    // tm_gmtoff counts seconds east of UTC, so a zone one hour ahead adds 3600.
    secs += t.tm_gmtoff;
  }
  return kUnixEpochTicks + uint64_t(secs) * 10000000ull + uint64_t(ts.tv_nsec) / 100;
}

}  // namespace

namespace plat::clock {
void SetDrivenDate(const SYSTEMTIME& st) {
  FILETIME ft;
  // A rejected date leaves the old base in place. The driven clock's current reading is still
  // added to the new one.
  if (SystemTimeToFileTime(&st, &ft)) g_drivenBase = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
}  // namespace plat::clock

void GetSystemTime(LPSYSTEMTIME st) {
  if (st) TicksToSystemTime(NowTicks(false), st);
}

void GetLocalTime(LPSYSTEMTIME st) {
  if (st) TicksToSystemTime(NowTicks(true), st);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static const unsigned kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
  // The month is checked before it indexes kDays. wDayOfWeek is ignored. Up to year 30827 the
  // ticks stay below 2^63, which FileTimeToSystemTime accepts.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > kDays[st->wMonth - 1] || (st->wMonth == 2 && !leap && st->wDay > 28) || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zero or more, since the year is at least 1601, so the unsigned cast below keeps the value.
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + 134774;
  uint64_t ms = uint64_t(days) * 86400000ull + st->wHour * 3600000ull + st->wMinute * 60000ull +
                st->wSecond * 1000ull + st->wMilliseconds;
  uint64_t t = ms * kTicksPerMs;
  ft->dwLowDateTime = DWORD(t);
  ft->dwHighDateTime = DWORD(t >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st || (ft->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TicksToSystemTime((uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime, st);
  return TRUE;
}

// Both pointers must be valid. Only the order is returned, as a 64-bit difference may not fit a
// LONG.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = (uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}
