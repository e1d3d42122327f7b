#pragma once

namespace Vellumark {

// Sets a mediated ad network's interstitial skip offsets through the bridge to Android classes.
class HyBidWorkaround {
public:
    // The skip offset, in seconds.
    static constexpr int INTERSTITIAL_SKIP_OFFSET = 5;

    // Start hook, before the first scene loads: opens "net.pubnative.lite.sdk.HyBid", makes a
    // "java.lang.Integer" of 5 and passes it to its static "setHtmlInterstitialSkipOffset", then to
    // "setVideoInterstitialSkipOffset"; then writes "[FIX] Setting HyBid skip offset set to 5s" to the
    // engine's info log (at every SDK log level). A step that fails writes the failure's text to the
    // engine's info log instead, and the start goes on. Both bridge objects are released either way.
    static void SetOffset();
};

}  // namespace Vellumark
