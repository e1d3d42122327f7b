#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace eng {

// A calendar date and time of day (proleptic Gregorian, no time zone). Compares chronologically.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;

    // Midnight of the day that is `daysSinceEpoch` days after 1970-01-01 (negative: before it).
    // Inputs beyond about +-1.9 billion years are clamped so the year fits an int.
    static DateTime FromDays(int64_t daysSinceEpoch);

    // Days from 1970-01-01 to this date; the time of day is ignored. A month outside 1..12 carries
    // into the year and a day outside the month carries into the next or previous months.
    int64_t DaysSinceEpoch() const;

    // Midnight of the same day.
    DateTime Date() const { return {year, month, day, 0, 0, 0}; }

    // "YYYY-MM-DD hh:mm:ss", for logs and test messages.
    std::string ToString() const;
};

// Source of the current date and time. The engine asks CurrentClock(), never the system, so tests can
// pin or move the date.
class Clock {
public:
    virtual ~Clock();
    // The current local date and time.
    virtual DateTime Now() const = 0;
};

// The real clock: local time of the device. The only place in the engine that reads the wall clock.
class SystemClock : public Clock {
public:
    DateTime Now() const override;
};

// A clock that shows whatever it is set to. For tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime now = {}) : now_(now) {}
    DateTime Now() const override { return now_; }
    // Sets the time Now() returns.
    void Set(DateTime now) { now_ = now; }
    // Moves the date by `days` (negative goes back), keeping the time of day.
    void AdvanceDays(int days);

private:
    DateTime now_;
};

// The clock the engine uses: the one set with SetCurrentClock, else the system clock.
Clock& CurrentClock();

// Makes `clock` the current clock (not owned: keep it alive while set); null restores the system clock.
void SetCurrentClock(Clock* clock);

}  // namespace eng
