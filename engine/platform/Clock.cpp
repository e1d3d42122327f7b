#include "engine/platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include <fmt/format.h>

namespace eng {
namespace {

// 400 Gregorian years repeat exactly: 146097 days. Dates are counted in eras of 400 years starting on
// 0000-03-01, so the leap day falls at the end of each counted year and needs no special case.
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kEpochShift = 719468;  // days from 0000-03-01 to 1970-01-01
constexpr int64_t kMaxDays = 700'000'000'000;

// Floor division, for negative years and days.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

DateTime DateTime::FromDays(int64_t daysSinceEpoch) {
    int64_t z = std::clamp(daysSinceEpoch, -kMaxDays, kMaxDays) + kEpochShift;
    int64_t era = FloorDiv(z, kDaysPerEra);
    int64_t dayOfEra = z - era * kDaysPerEra;  // 0..146096
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // 0..365, from March
    int64_t marchMonth = (5 * dayOfYear + 2) / 153;                                      // 0..11, 0 = March
    int64_t day = dayOfYear - (153 * marchMonth + 2) / 5 + 1;
    int64_t month = marchMonth < 10 ? marchMonth + 3 : marchMonth - 9;
    int64_t year = era * 400 + yearOfEra + (month <= 2);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0};
}

int64_t DateTime::DaysSinceEpoch() const {
    int64_t m0 = int64_t{month} - 1;  // carry an out-of-range month into the year
    int64_t y = year + FloorDiv(m0, 12);
    int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    y -= m <= 2;  // January and February belong to the previous March-based year
    int64_t era = FloorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;
    int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + int64_t{day} - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kEpochShift;
}

std::string DateTime::ToString() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

Clock::~Clock() = default;

DateTime SystemClock::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second (60) is folded into 59 so callers always see a valid time.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

void FixedClock::AdvanceDays(int days) {
    DateTime moved = DateTime::FromDays(now_.DaysSinceEpoch() + days);
    moved.hour = now_.hour;
    moved.minute = now_.minute;
    moved.second = now_.second;
    now_ = moved;
}

namespace {
std::atomic<Clock*> g_current{nullptr};
}

Clock& CurrentClock() {
    static SystemClock system;
    Clock* set = g_current.load(std::memory_order_acquire);
    return set ? *set : system;
}

void SetCurrentClock(Clock* clock) {
    g_current.store(clock, std::memory_order_release);
}

}  // namespace eng
