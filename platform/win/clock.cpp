// The device clock as the program reads it: GetTickCount (milliseconds since start-up, 32 bits,
// wrapping) and GetLocalTime (the start-up local time moved on by the device clock). Sleep is a
// real wait.
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/win/host.h"
#include "platform/win/window_api.h"

namespace quilla::win {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

std::int64_t HostLocalNowMs() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const std::int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                          static_cast<unsigned>(local.tm_mday));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return days * kMsPerDay + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000LL + ms;
}

std::mutex g_startLock;
// Local time at start-up as milliseconds since 1970-01-01 00:00 local.
std::int64_t g_startLocalMs = HostLocalNowMs();

}  // namespace

void SetStartLocalTime(const SYSTEMTIME& time) {
  std::lock_guard<std::mutex> lock(g_startLock);
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay);
  // Relative to the device clock's present reading, so that GetLocalTime gives this time now.
  g_startLocalMs = days * kMsPerDay + (time.wHour * 3600LL + time.wMinute * 60LL + time.wSecond) * 1000LL +
                   time.wMilliseconds - static_cast<std::int64_t>(ClockNowMs());
}

}  // namespace quilla::win

DWORD GetTickCount() { return static_cast<DWORD>(quilla::win::ClockNowMs() & 0xFFFFFFFFu); }

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  std::int64_t ms;
  {
    std::lock_guard<std::mutex> lock(quilla::win::g_startLock);
    ms = quilla::win::g_startLocalMs + static_cast<std::int64_t>(quilla::win::ClockNowMs());
  }
  std::int64_t days = ms / quilla::win::kMsPerDay;
  std::int64_t rest = ms % quilla::win::kMsPerDay;
  if (rest < 0) {
    rest += quilla::win::kMsPerDay;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  quilla::win::CivilFromDays(days, &y, &m, &d);
  time->wYear = static_cast<WORD>(y);
  time->wMonth = static_cast<WORD>(m);
  time->wDay = static_cast<WORD>(d);
  // 1970-01-01 was a Thursday (4).
  time->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);
  time->wHour = static_cast<WORD>(rest / 3600000);
  time->wMinute = static_cast<WORD>((rest / 60000) % 60);
  time->wSecond = static_cast<WORD>((rest / 1000) % 60);
  time->wMilliseconds = static_cast<WORD>(rest % 1000);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
