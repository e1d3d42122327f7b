/*
 * Counts the days between runs and times a one-day ad freeze, keeping both dates as text in the
 * stored preferences. Both features share FormatDate and ParseDate, so a change to the text form
 * must be made in the two together. The day count is kept in SdkState, while the freeze is read
 * from the preferences on each query.
 */
#include "sdk/Retention.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/storage/Storage.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"

namespace Vellumark {
namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Exactly `width` digits at `pos`.
bool Digits(std::string_view text, size_t pos, size_t width, int& out) {
    if (pos + width > text.size()) return false;
    // from_chars alone would accept a minus sign or stop early at a non-digit, so each character
    // is checked first.
    for (size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return std::from_chars(text.data() + pos, text.data() + pos + width, out).ec == std::errc();
}

}  // namespace

std::string Retention::FormatDate(const eng::DateTime& d) {
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", d.month, d.day, d.year, d.hour, d.minute,
                       d.second);
}

std::optional<eng::DateTime> Retention::ParseDate(std::string_view t) {
    // MM/dd/yyyy HH:mm:ss
    if (t.size() != 19 || t[2] != '/' || t[5] != '/' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    eng::DateTime d;
    if (!Digits(t, 0, 2, d.month) || !Digits(t, 3, 2, d.day) || !Digits(t, 6, 4, d.year) ||
        !Digits(t, 11, 2, d.hour) || !Digits(t, 14, 2, d.minute) || !Digits(t, 17, 2, d.second))
        return std::nullopt;
    // The month range is tested before DaysInMonth uses it. 02/29 passes for 2000 and 2024 but not
    // for 1900.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) ||
        d.hour > 23 || d.minute > 59 || d.second > 59)
        return std::nullopt;
    return d;
}

int Retention::Days() {
    // A reference, so the assignments below fill the process-wide cache; -1 means not computed
    // yet.
    int& days = SdkState::Get().retentionDays;
    if (days > -1) return days;
    days = 0;
    const eng::DateTime today = eng::CurrentClock().Now().Date();
    if (auto stored = ParseDate(eng::PlayerPrefs::GetString(LAST_LAUNCH_DATE))) {
        // Calendar days between the two dates; the stored time of day (midnight when this form wrote
        // it) only counts as part of its day.
        const int64_t diff = today.DaysSinceEpoch() - stored->DaysSinceEpoch();
        // A stored 03/09/2026 read on 03/12/2026 gives 3; a zero or negative difference leaves 0.
        if (diff > 0) days = diff > INT32_MAX ? INT32_MAX : static_cast<int>(diff);
    }
    // Written even when the old text was unreadable or in the future, so the next run counts from
    // today.
    eng::PlayerPrefs::SetString(LAST_LAUNCH_DATE, FormatDate(today));
    eng::PlayerPrefs::Save();
    return days;
}

void FreezeAds::BeginFreeze() {
    const eng::DateTime now = eng::CurrentClock().Now();
    // Adding to the day number carries over months and years: 12/31/2026 18:30:05 ends at
    // 01/01/2027 18:30:05.
    eng::DateTime end = eng::DateTime::FromDays(now.DaysSinceEpoch() + 1);
    end.hour = now.hour;
    end.minute = now.minute;
    end.second = now.second;
    eng::PlayerPrefs::SetString(FREEZE_ADS_TIMESTAMP, Retention::FormatDate(end));
    eng::PlayerPrefs::Save();
}

bool FreezeAds::isFrozen() {
    const std::string text = eng::PlayerPrefs::GetString(FREEZE_ADS_TIMESTAMP);
    if (auto end = Retention::ParseDate(text)) return eng::CurrentClock().Now() < *end;
    CorvessaLogger::Warn("Failed to parse freeze time: " + text);
    eng::PlayerPrefs::DeleteKey(FREEZE_ADS_TIMESTAMP);
    return false;
}

}  // namespace Vellumark
