#pragma once

namespace Vellumark {

struct AdSettings;

// The ad settings of the settings asset, looked up now (CorvessaSettings::Instance, with its log lines
// when the asset is missing); null when there is no settings asset.
AdSettings* LiveAdSettings();
// The same, or a record of the defaults when there is none (never written to).
const AdSettings& LiveAdSettingsOrDefaults();
// The engine's real-time clock: seconds since start, not scaled by game time (0 without an engine).
float RealTimeNow();

}  // namespace Vellumark
