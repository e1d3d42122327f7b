#pragma once
#include <optional>
#include <string>
#include <vector>

// Stand-in for an ad network's data-processing options (a list of option names; empty means none
// apply). Recorded in the journal (channel "data-processing"): {"call": "SetDataProcessingOptions",
// "options": [...]}.
namespace svc {

class DataProcessing {
public:
    static void SetDataProcessingOptions(const std::vector<std::string>& options);
    // The options last set, or nullopt when never set in this process.
    static std::optional<std::vector<std::string>> Options();
    // A new process: never set (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
