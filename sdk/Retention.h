#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Clock.h"

namespace Vellumark {

// Whole calendar days since the previous run, from the date each run stores in the stored preferences.
class Retention {
public:
    // The stored-preference key of the last launch's date.
    static constexpr const char* LAST_LAUNCH_DATE = "VLRK_LastLaunchDate";

    // Days since the date stored by the previous run: 0 on the first run, on a second run the same day,
    // after an unreadable stored text and when the stored date lies in the future; otherwise the
    // number of calendar days between that date and today (a civil-date difference, so a
    // daylight-saving change never loses a day). Computed at the first read of the process, which also
    // stores today's date at midnight under LAST_LAUNCH_DATE and saves the preferences; later reads
    // return the same value and touch nothing. Today comes from the engine's current clock. Main thread.
    static int Days();

    // The stored date text: "MM/dd/yyyy HH:mm:ss" with every field zero-padded, whatever the device's
    // language (e.g. "03/09/2026 00:00:00").
    static std::string FormatDate(const eng::DateTime& date);
    // The date of a text in that form, or nullopt when it is not exactly that form or a field is out
    // of range (month 1-12, a day of that month, hour 0-23, minute and second 0-59).
    static std::optional<eng::DateTime> ParseDate(std::string_view text);
};

// Ad freezing for a day. Nothing in the game calls it.
class FreezeAds {
public:
    // The stored-preference key of the end of the freeze.
    static constexpr const char* FREEZE_ADS_TIMESTAMP = "VLRK_FreezeAds_TimeStamp";

    // Stores now plus 24 hours (in Retention's date form) and saves the preferences.
    static void BeginFreeze();
    // Whether now is before the stored end. A text that does not parse (or no text) warns
    // "Failed to parse freeze time: " + the text, deletes the key and answers false.
    static bool isFrozen();
};

}  // namespace Vellumark
