#include "services/Mediation.h"

#include <array>
#include <functional>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "engine/world/Engine.h"
#include "services/MediationOverlay.h"
#include "services/StandIns.h"

namespace svc {
namespace {

constexpr Sdk kSdk = Sdk::Mediation;

struct ErrorRow {
    MediationErrorCode code;
    const char* name;
    const char* message;
};

// One table serves code to name, name to code and the default messages. The size must match the
// rows: a missing row would be value-initialized with a null name, which
// MediationErrorCodeFromName would then compare against.
constexpr std::array<ErrorRow, 8> kErrors{{
    {MediationErrorCode::Unspecified, "Unspecified", "Unspecified error"},
    {MediationErrorCode::NoFill, "NoFill", "No ad available to show"},
    {MediationErrorCode::AdLoadFailed, "AdLoadFailed", "The ad failed to load"},
    {MediationErrorCode::NetworkError, "NetworkError", "The network request failed"},
    {MediationErrorCode::NetworkTimeout, "NetworkTimeout", "The network request timed out"},
    {MediationErrorCode::NoNetwork, "NoNetwork", "No network connection"},
    {MediationErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing",
     "Another fullscreen ad is showing"},
    {MediationErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady", "The ad is not ready to show"},
}};

// The two flags are independent. A unit that is already ready can be loaded again; it stays ready
// while that load runs, and also if the load fails.
struct Unit {
    bool ready = false;
    bool loading = false;
    std::map<std::string, nlohmann::json, std::less<>> extras;
};

// A banner counts as visible only when exists and shown are both set; BannerShown and
// RefreshBannerStrip test the pair.
struct BannerUnit {
    bool exists = false;
    bool shown = false;
    BannerPosition position = BannerPosition::BottomCenter;
    std::map<std::string, nlohmann::json, std::less<>> extras;
};

struct State {
    // std::less<> allows lookups by string_view without building a std::string. The ordering by id
    // also decides which banner gets the strip.
    std::map<std::string, Unit, std::less<>> interstitials;
    std::map<std::string, Unit, std::less<>> rewardeds;
    std::map<std::string, BannerUnit, std::less<>> banners;
    MediationEvents events;
    // In seconds and not negative, since SetAnswerDelay clamps it.
    double delay = 0;
    bool presentation = false;
    // Raised by Reset: work handed over before it belongs to an old process and is dropped.
    uint64_t epoch = 1;
};

State& St() {
    static State s;
    return s;
}

// The two fullscreen formats share one set of rules; this says which names and events are whose.
struct Format {
    const char* adFormat;  // the ad info's format
    const char* load;      // journal names
    const char* show;
    const char* extra;
    // A function rather than a reference, so building the two global Format objects does not touch
    // State.
    std::map<std::string, Unit, std::less<>>& (*units)();
    // These are pointers to members, bound to St().events only at the moment an event is raised.
    MediationEvents::AdEvent MediationEvents::*loaded;
    MediationEvents::FailEvent MediationEvents::*loadFailed;
    MediationEvents::DisplayFailEvent MediationEvents::*displayFailed;
    MediationEvents::AdEvent MediationEvents::*displayed;
    MediationEvents::AdEvent MediationEvents::*hidden;
    MediationEvents::AdEvent MediationEvents::*revenuePaid;
};

// The address of a Format is also its identity: Show and FinishShow compare it with &kRewarded,
// and queued callbacks hold it by reference. Pass these globals by reference and never a copy, or
// rewards would be lost and callbacks could dangle.
const Format kInterstitial{"INTER",
                           "LoadInterstitial",
                           "ShowInterstitial",
                           "SetInterstitialLocalExtraParameter",
                           []() -> std::map<std::string, Unit, std::less<>>& { return St().interstitials; },
                           &MediationEvents::InterstitialLoaded,
                           &MediationEvents::InterstitialLoadFailed,
                           &MediationEvents::InterstitialDisplayFailed,
                           &MediationEvents::InterstitialDisplayed,
                           &MediationEvents::InterstitialHidden,
                           &MediationEvents::InterstitialRevenuePaid};
const Format kRewarded{"REWARDED",
                       "LoadRewarded",
                       "ShowRewarded",
                       "SetRewardedLocalExtraParameter",
                       []() -> std::map<std::string, Unit, std::less<>>& { return St().rewardeds; },
                       &MediationEvents::RewardedLoaded,
                       &MediationEvents::RewardedLoadFailed,
                       &MediationEvents::RewardedDisplayFailed,
                       &MediationEvents::RewardedDisplayed,
                       &MediationEvents::RewardedHidden,
                       &MediationEvents::RewardedRevenuePaid};

// Creates the entry on the first mention of an id, even for a readiness query. The reference
// survives the adding of other ids, because std::map does not move its nodes, but not a Reset.
// Callbacks that run later therefore look the unit up again by id.
Unit& UnitOf(const Format& f, std::string_view id) {
    auto& units = f.units();
    auto it = units.find(id);
    if (it == units.end()) it = units.emplace(std::string(id), Unit{}).first;
    return it->second;
}

// Revenue stays 0 except for the revenue-paid events, which pass 0.012. The placement is left
// empty, even when the show was given one.
MediationAdInfo Info(std::string_view id, const char* format, double revenue = 0) {
    MediationAdInfo info;
    info.adUnitIdentifier = std::string(id);
    info.adFormat = format;
    info.networkName = "StandInNetwork";
    info.revenue = revenue;
    return info;
}

// The code is kept even when no row matches it: 204 gets "No ad available to show", while 7 stays
// 7 with "Unknown error".
MediationErrorInfo ErrorInfo(int32_t code) {
    MediationErrorInfo e;
    e.code = code;
    e.message = "Unknown error";
    for (const auto& row : kErrors)
        if (static_cast<int32_t>(row.code) == code) e.message = row.message;
    return e;
}

// Hands `work` to the main thread: next frame, or after the answer delay. Dropped when the process is
// reset in between or no engine exists.
void OnMain(std::function<void()> work, bool delayed) {
    // Taken when the work is queued and compared when it runs. Work queued at epoch 1 finds epoch
    // 2 after a Reset and does nothing. The delay is read now as well, so a later SetAnswerDelay
    // does not move work already queued.
    const uint64_t epoch = St().epoch;
    PostToMain(
        [epoch, work = std::move(work)] {
            if (St().epoch == epoch) work();
        },
        delayed ? St().delay : 0);
}

// A load's answer: "Loaded", or a failure given by an error-code name or by a number (any code, named
// or not). Anything else counts as an unspecified failure.
struct LoadResult {
    bool loaded = false;
    int32_t code = static_cast<int32_t>(MediationErrorCode::Unspecified);
    std::string text;
};

LoadResult ReadLoadAnswer(const Answer& answer) {
    LoadResult r;
    // An integer is a failure whatever its value, and the journal gets the number as text: 204 is
    // recorded as "204", not as "NoFill".
    if (answer.is_number_integer()) {
        r.code = answer.get<int32_t>();
        r.text = std::to_string(r.code);
        return r;
    }
    r.text = answer.is_string() ? answer.get<std::string>() : answer.dump();
    r.loaded = r.text == "Loaded";
    // "NoFill" becomes 204. An unknown text such as "Foo" has no code, so the default of -1 stays
    // while the text is still journaled as given.
    if (!r.loaded) r.code = MediationErrorCodeFromName(r.text).value_or(r.code);
    return r;
}

void RecordEventOf(std::string_view event, std::string_view id) {
    RecordEvent(kSdk, event, {{"adUnitId", std::string(id)}});
}

void Load(const Format& f, std::string_view adUnitId) {
    Unit& unit = UnitOf(f, adUnitId);
    if (unit.loading) {
        RecordCall(kSdk, f.load, {{"adUnitId", std::string(adUnitId)}, {"ignored", "loading"}});
        return;
    }
    RecordCall(kSdk, f.load, {{"adUnitId", std::string(adUnitId)}});
    unit.loading = true;
    // The callbacks can outlive the caller's string_view, so they carry an owned copy of the id.
    std::string id(adUnitId);
    StandIns::TakeAnswer(kSdk, f.load, "Loaded", [&f, id](const Answer& answer) {
        const LoadResult result = ReadLoadAnswer(answer);
        OnMain(
            [&f, id, result] {
                RecordAnswer(kSdk, f.load, {{"adUnitId", id}, {"result", result.text}});
                Unit& unit = UnitOf(f, id);
                // Both flags are settled before the event is raised, so a handler can show the ad
                // or start the next load for this id right away.
                unit.loading = false;
                if (result.loaded) {
                    unit.ready = true;
                    RecordEventOf(std::string(f.load) + "ed", id);
                    (St().events.*f.loaded).Raise(id, Info(id, f.adFormat));
                    return;
                }
                RecordEventOf(std::string(f.load) + "Failed", id);
                (St().events.*f.loadFailed).Raise(id, ErrorInfo(result.code));
            },
            true);
    });
}

// The end of a show as answered: display failed, or displayed (with its revenue), the reward when
// granted, and hidden.
void FinishShow(const Format& f, const std::string& id, const std::string& result, bool displayedAlready) {
    MediationEvents& ev = St().events;
    // Only this exact text is a failure. Any other result runs the displayed path below, so an
    // unknown name or a non-string answer ends like "Closed".
    if (result == "DisplayFailed") {
        RecordEventOf(std::string(f.show) + "DisplayFailed", id);
        (ev.*f.displayFailed)
            .Raise(id, ErrorInfo(static_cast<int32_t>(MediationErrorCode::Unspecified)),
                   Info(id, f.adFormat));
        return;
    }
    // The flag is true only when the overlay's close callback calls in. Show has raised displayed
    // and revenue paid by then, and raising them again would count the 0.012 twice.
    if (!displayedAlready) {
        RecordEventOf(std::string(f.show) + "Displayed", id);
        (ev.*f.displayed).Raise(id, Info(id, f.adFormat));
        (ev.*f.revenuePaid).Raise(id, Info(id, f.adFormat, 0.012));
    }
    // Both conditions matter: an interstitial answered with "Rewarded" grants nothing. The reward
    // comes before hidden, so a handler of hidden can already know whether it was earned.
    if (&f == &kRewarded && result == "Rewarded") {
        RecordEventOf("RewardedReceivedReward", id);
        ev.RewardedReceivedReward.Raise(id, MediationReward{"coins", 1}, Info(id, f.adFormat));
    }
    RecordEventOf(std::string(f.show) + "Hidden", id);
    (ev.*f.hidden).Raise(id, Info(id, f.adFormat));
}

// Takes one of three routes: a unit that is not ready fails without asking for an answer; with
// presentation off, or on a display failure, FinishShow raises everything in one go; otherwise the
// events are split between the opening of the overlay and its callbacks.
void Show(const Format& f, std::string_view adUnitId, std::string_view placement,
          std::string_view customData) {
    RecordCall(kSdk, f.show,
               {{"adUnitId", std::string(adUnitId)},
                {"placement", std::string(placement)},
                {"customData", std::string(customData)}});
    Unit& unit = UnitOf(f, adUnitId);
    std::string id(adUnitId);
    if (!unit.ready) {
        // Even this immediate failure goes through the queue, so the caller does not get the event
        // from inside its own ShowInterstitial or ShowRewarded call.
        OnMain(
            [&f, id] {
                RecordEventOf(std::string(f.show) + "DisplayFailed", id);
                (St().events.*f.displayFailed)
                    .Raise(id, ErrorInfo(static_cast<int32_t>(MediationErrorCode::FullscreenAdNotReady)),
                           Info(id, f.adFormat));
            },
            false);
        return;
    }
    // Used up before the answer is known. A second show in the meantime fails as not ready, and an
    // answer of "DisplayFailed" also costs the ad, so a new load is needed.
    unit.ready = false;
    const bool rewarded = &f == &kRewarded;
    StandIns::TakeAnswer(kSdk, f.show, rewarded ? "Rewarded" : "Closed", [&f, id, rewarded](const Answer& a) {
        const std::string result = a.is_string() ? a.get<std::string>() : a.dump();
        // Show answers pass false and so skip the answer delay, which applies to loads and banner
        // creation.
        OnMain(
            [&f, id, result, rewarded] {
                RecordAnswer(kSdk, f.show, {{"adUnitId", id}, {"result", result}});
                if (!St().presentation || result == "DisplayFailed") {
                    FinishShow(f, id, result, false);
                    return;
                }
                // Drawn: displayed now; the overlay's close (and, for a granted reward, its countdown)
                // finishes the show.
                RecordEventOf(std::string(f.show) + "Displayed", id);
                (St().events.*f.displayed).Raise(id, Info(id, f.adFormat));
                (St().events.*f.revenuePaid).Raise(id, Info(id, f.adFormat, 0.012));
                // The overlay calls back outside OnMain, so its callbacks need an epoch check of
                // their own. Without it, a close arriving after Reset would be journaled for the
                // new process.
                const uint64_t epoch = St().epoch;
                MediationOverlay::ShowFullscreen(
                    rewarded ? MediationOverlay::Kind::Rewarded : MediationOverlay::Kind::Interstitial,
                    rewarded && result == "Rewarded",
                    [&f, id, epoch] {
                        if (St().epoch != epoch) return;
                        RecordEventOf("RewardedReceivedReward", id);
                        St().events.RewardedReceivedReward.Raise(id, MediationReward{"coins", 1},
                                                                 Info(id, f.adFormat));
                    },
                    [&f, id, epoch] {
                        if (St().epoch != epoch) return;
                        // Passes "Closed" whatever the answer was, because the reward has its own
                        // callback above. Passing "Rewarded" on would grant it a second time.
                        FinishShow(f, id, "Closed", true);
                    });
            },
            false);
    });
}

// Overwrites an earlier value of the same key. The extras are kept for LocalExtra to read back;
// loads and shows neither use nor clear them.
void SetExtra(const Format& f, std::string_view adUnitId, std::string_view key, const nlohmann::json& value) {
    RecordCall(kSdk, f.extra,
               {{"adUnitId", std::string(adUnitId)}, {"key", std::string(key)}, {"value", value}});
    UnitOf(f, adUnitId).extras[std::string(key)] = value;
}

// A new entry starts with exists false, so hiding an unknown id or setting an extra on it does not
// make a banner exist.
BannerUnit& BannerOf(std::string_view id) {
    auto it = St().banners.find(id);
    if (it == St().banners.end()) it = St().banners.emplace(std::string(id), BannerUnit{}).first;
    return it->second;
}

// At most one strip is requested, for the first visible banner in id order. With "a" and "b" both
// visible it takes the position of "a"; hiding "a" moves it to that of "b". Callers check
// presentation first, as this function does not.
void RefreshBannerStrip() {
    for (const auto& [id, banner] : St().banners)
        if (banner.exists && banner.shown) {
            MediationOverlay::ShowBannerStrip(banner.position);
            return;
        }
    MediationOverlay::HideBannerStrip();
}

}  // namespace

std::string BannerPositionName(BannerPosition position) {
    // Indexed by the enum's value, so the order here must follow BannerPosition, and the bound of
    // 9 below must follow the number of names.
    static constexpr const char* kNames[] = {"TopLeft",    "TopCenter",    "TopRight",
                                             "Centered",   "CenterLeft",   "CenterRight",
                                             "BottomLeft", "BottomCenter", "BottomRight"};
    const auto v = static_cast<int32_t>(position);
    // The enum can hold a number read from settings that has no member: 7 gives "BottomCenter", 12
    // gives "12".
    if (v >= 0 && v < 9) return kNames[v];
    return std::to_string(v);
}

// The result points to a string literal of kErrors, so it stays valid for the whole run. Check it
// for null before making a std::string of it, as MediationErrorCodeText does.
const char* MediationErrorCodeName(int32_t code) {
    for (const auto& row : kErrors)
        if (static_cast<int32_t>(row.code) == code) return row.name;
    return nullptr;
}

std::string MediationErrorCodeText(int32_t code) {
    const char* name = MediationErrorCodeName(code);
    return name ? std::string(name) : std::to_string(code);
}

std::vector<const char*> MediationErrorCodeNames() {
    std::vector<const char*> out;
    // The names come in row order, which is the enum's declaration order only as long as the rows
    // of kErrors are kept that way.
    for (const auto& row : kErrors) out.push_back(row.name);
    return out;
}

// The match is exact and case-sensitive: "NoFill" gives 204, "nofill" gives nullopt.
std::optional<int32_t> MediationErrorCodeFromName(std::string_view name) {
    for (const auto& row : kErrors)
        if (name == row.name) return static_cast<int32_t>(row.code);
    return std::nullopt;
}

// The sum is written out by hand, so an event added to MediationEvents must be added here too, or
// its handlers go uncounted.
size_t MediationEvents::HandlerCount() const {
    return InterstitialLoaded.Count() + InterstitialLoadFailed.Count() + InterstitialDisplayFailed.Count() +
           InterstitialDisplayed.Count() + InterstitialHidden.Count() + InterstitialRevenuePaid.Count() +
           RewardedLoaded.Count() + RewardedLoadFailed.Count() + RewardedDisplayFailed.Count() +
           RewardedDisplayed.Count() + RewardedHidden.Count() + RewardedReceivedReward.Count() +
           RewardedRevenuePaid.Count() + BannerLoaded.Count() + BannerLoadFailed.Count() +
           BannerRevenuePaid.Count();
}

// The public fullscreen methods only choose the Format. Each format has its own map, so one id
// used for both keeps separate flags and extras.
void Mediation::LoadInterstitial(std::string_view adUnitId) {
    Load(kInterstitial, adUnitId);
}
bool Mediation::IsInterstitialReady(std::string_view adUnitId) {
    return UnitOf(kInterstitial, adUnitId).ready;
}
void Mediation::ShowInterstitial(std::string_view adUnitId, std::string_view placement,
                                 std::string_view customData) {
    Show(kInterstitial, adUnitId, placement, customData);
}
void Mediation::SetInterstitialLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                                   const nlohmann::json& value) {
    SetExtra(kInterstitial, adUnitId, key, value);
}

void Mediation::LoadRewarded(std::string_view adUnitId) {
    Load(kRewarded, adUnitId);
}
bool Mediation::IsRewardedReady(std::string_view adUnitId) {
    return UnitOf(kRewarded, adUnitId).ready;
}
void Mediation::ShowRewarded(std::string_view adUnitId, std::string_view placement,
                             std::string_view customData) {
    Show(kRewarded, adUnitId, placement, customData);
}
void Mediation::SetRewardedLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                               const nlohmann::json& value) {
    SetExtra(kRewarded, adUnitId, key, value);
}

// The banner exists from this call on, not from its answer: BannerExists is true while the load is
// still pending and stays true if it fails. A repeated call for an id sets the new position and
// asks for another answer.
void Mediation::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    RecordCall(kSdk, "CreateBanner",
               {{"adUnitId", std::string(adUnitId)}, {"position", BannerPositionName(position)}});
    BannerUnit& banner = BannerOf(adUnitId);
    banner.exists = true;
    banner.position = position;
    std::string id(adUnitId);
    StandIns::TakeAnswer(kSdk, "CreateBanner", "Loaded", [id](const Answer& answer) {
        const LoadResult result = ReadLoadAnswer(answer);
        OnMain(
            [id, result] {
                // Journaled before the check for existence, so the answer for a destroyed banner
                // still appears while its event does not.
                RecordAnswer(kSdk, "CreateBanner", {{"adUnitId", id}, {"result", result.text}});
                if (!BannerOf(id).exists) return;  // destroyed meanwhile: the SDK reports nothing
                if (result.loaded) {
                    RecordEventOf("BannerLoaded", id);
                    St().events.BannerLoaded.Raise(id, Info(id, "BANNER"));
                    return;
                }
                RecordEventOf("BannerLoadFailed", id);
                St().events.BannerLoadFailed.Raise(id, ErrorInfo(result.code));
            },
            true);
    });
}

void Mediation::ShowBanner(std::string_view adUnitId) {
    RecordCall(kSdk, "ShowBanner", {{"adUnitId", std::string(adUnitId)}});
    BannerUnit& banner = BannerOf(adUnitId);
    banner.shown = true;
    // The flag is kept in either mode, so BannerShown also works with nothing drawn; only the
    // overlay call depends on presentation.
    if (St().presentation) RefreshBannerStrip();
}

void Mediation::HideBanner(std::string_view adUnitId) {
    RecordCall(kSdk, "HideBanner", {{"adUnitId", std::string(adUnitId)}});
    BannerOf(adUnitId).shown = false;
    if (St().presentation) RefreshBannerStrip();
}

// The entry stays in the map with its extras, so LocalExtra still finds them after the banner is
// gone.
void Mediation::DestroyBanner(std::string_view adUnitId) {
    RecordCall(kSdk, "DestroyBanner", {{"adUnitId", std::string(adUnitId)}});
    BannerUnit& banner = BannerOf(adUnitId);
    banner.exists = false;
    banner.shown = false;
    if (St().presentation) RefreshBannerStrip();
}

void Mediation::SetBannerLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                             const nlohmann::json& value) {
    RecordCall(kSdk, "SetBannerLocalExtraParameter",
               {{"adUnitId", std::string(adUnitId)}, {"key", std::string(key)}, {"value", value}});
    BannerOf(adUnitId).extras[std::string(key)] = value;
}

void Mediation::ShowMediationDebugger() {
    RecordCall(kSdk, "ShowMediationDebugger");
}

// The reference stays valid across Reset, because the static State is assigned in place, but the
// handlers added through it are dropped.
MediationEvents& Mediation::Events() {
    return St().events;
}

// Nothing is journaled or raised. A load in flight is left alone, so its success can still turn an
// id marked not ready back to ready.
void Mediation::SetReady(std::string_view adUnitId, bool ready) {
    // An id names one format in practice; marking both keeps the helper format-free.
    UnitOf(kInterstitial, adUnitId).ready = ready;
    UnitOf(kRewarded, adUnitId).ready = ready;
}

// Searches interstitial, rewarded and banner units in that order, and the first one holding the
// key wins. It uses find throughout, so asking adds no entry. A value stored as JSON null looks
// the same as a missing one.
nlohmann::json Mediation::LocalExtra(std::string_view adUnitId, std::string_view key) {
    for (const Format* f : {&kInterstitial, &kRewarded}) {
        auto& units = f->units();
        if (auto it = units.find(adUnitId); it != units.end())
            if (auto e = it->second.extras.find(key); e != it->second.extras.end()) return e->second;
    }
    if (auto it = St().banners.find(adUnitId); it != St().banners.end())
        if (auto e = it->second.extras.find(key); e != it->second.extras.end()) return e->second;
    return nullptr;
}

bool Mediation::BannerExists(std::string_view adUnitId) {
    auto it = St().banners.find(adUnitId);
    return it != St().banners.end() && it->second.exists;
}

bool Mediation::BannerShown(std::string_view adUnitId) {
    auto it = St().banners.find(adUnitId);
    return it != St().banners.end() && it->second.exists && it->second.shown;
}

void Mediation::SetAnswerDelay(double seconds) {
    // A negative number fails the comparison and becomes 0, and so does NaN.
    St().delay = seconds > 0 ? seconds : 0;
}

void Mediation::SetPresentation(bool on) {
    St().presentation = on;
    // Clears what is drawn, while the banners keep their shown flags.
    if (!on) MediationOverlay::Clear();
}

bool Mediation::Presentation() {
    return St().presentation;
}

void Mediation::Reset() {
    // The epoch must outlive the state. A fresh State starts at 1 again, so without carrying the
    // number over, work queued at epoch 1 would match and run after the reset.
    const uint64_t epoch = St().epoch + 1;
    MediationOverlay::Clear();
    St() = State{};
    St().epoch = epoch;
}

}  // namespace svc
