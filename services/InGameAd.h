#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Camera;
}

// Stand-in for the in-game-ad SDK: ads placed in the 3D scene, drawn through the main camera (journal
// channel "in-game-ad", see StandIns.h). The API key is never recorded, only that one was given:
//   {"call": "Init", "apiKeyGiven": true, "platform": "Mobile", "restrictUserData": false,
//    "userData": {"ageSegment": "Unknown", "gender": "Unknown"}, "features": []}
//   {"call": "SetMainCamera", "camera": "Main Camera"}   (null when none)   {"call": "Terminate"}
namespace svc {

enum class InGamePlatform { Mobile, Standalone };
enum class InGameAgeSegment { Unknown, Under18, From18To24, From25To34, From35To44, From45To54, Over55 };
enum class InGameGender { Unknown, Male, Female, Other };

// What the SDK may know of the user.
struct InGameUserData {
    InGameAgeSegment ageSegment = InGameAgeSegment::Unknown;
    InGameGender gender = InGameGender::Unknown;
};

class InGameAd {
public:
    static void Init(std::string_view apiKey, InGamePlatform platform, bool restrictUserData,
                     const InGameUserData& userData, const std::vector<std::string>& features = {});
    static void SetMainCamera(const eng::Camera* camera);
    static void Terminate();

    // What tests read: started and not stopped, and the number of starts in this process.
    static bool IsInitialized();
    static int InitCount();

    // A new process (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
