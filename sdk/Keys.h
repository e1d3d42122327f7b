#pragma once
#include <string>

#include "engine/assets/Asset.h"

namespace Vellumark {

// The SDK's three keys, supplied with each build and never written into the code: each comes from the
// environment variable of its name when that is set, else from the settings asset "CorvessaKeys" (kind
// "CorvessaKeys", a file the repository ignores: assets/CorvessaSettings/CorvessaKeys.settings.json),
// else it is empty. They go only to the outside SDKs' start calls, never to a log line or the journal.
class Keys {
public:
    // The ad mediation SDK key (86 characters of the URL-safe base64 alphabet).
    static std::string CORVESSA_MAX_KEY();
    // The attribution SDK's API key (a lower-case word, an underscore and 8 hexadecimal digits).
    static std::string CORVESSA_SINGULAR_API_KEY();
    // The attribution SDK's secret (32 hexadecimal digits).
    static std::string CORVESSA_SINGULAR_SECRET_KEY();

    // Registers the keys' settings kind; once per process (RegisterSdk calls it).
    static void RegisterKind();
};

// The keys' settings asset.
class KeysAsset : public eng::Asset {
public:
    std::string CORVESSA_MAX_KEY;
    std::string CORVESSA_SINGULAR_API_KEY;
    std::string CORVESSA_SINGULAR_SECRET_KEY;
};

}  // namespace Vellumark
