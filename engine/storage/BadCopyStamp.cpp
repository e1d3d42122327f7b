/*
 * Reads the engine clock once and zero-pads each field, so that stamps sort by name in time order.
 */
#include "engine/storage/BadCopyStamp.h"

#include <fmt/format.h>

#include "engine/platform/Clock.h"

namespace eng {

std::string BadCopyStamp() {
    const DateTime now = CurrentClock().Now();
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}", now.year, now.month, now.day, now.hour, now.minute,
                       now.second);
}

}  // namespace eng
