/*
 * Prunes and orders the promotion list once in Awake, then draws one entry by weight on each
 * enable or focus gain and plays its clip. The position drawn is kept in _mediaIndex, which ties a
 * later click to the clip last chosen. Without entries, drawing and clicking do nothing.
 */
#include "sdk/promo/CPButton.h"

#include "engine/assets/Assets.h"
#include "engine/ui/Button.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/CorvessaLogger.h"

namespace Vellumark {

void CPButton::Awake() {
    eng::Engine& engine = eng::Engine::Get();
    if (!_videoList) _videoList = engine.Service<eng::Assets>().Load<CPVideoList>(CPVideoList::kResourceName);
    if (!_vp) _vp = gameObject().GetComponent<eng::VideoPlayer>();
    if (!_videoList) {
        CorvessaLogger::Error("CPButton has no video list");
        return;
    }
    // Unlike a missing list, a missing player does not end the setup: the list is still pruned and
    // a click still opens a link.
    if (!_vp) CorvessaLogger::Warn("CPButton has no video player");

    auto& list = _videoList->list;
    const std::string& self = engine.app().identifier;
    // Walks from the back so that erasing entry i shifts only entries already checked. The test
    // comes before the decrement, so an empty list never enters the body.
    for (size_t i = list.size(); i-- > 0;) {
        const VideoAndUrl& entry = list[i];
        const auto id = entry.bundleID();
        if (id && *id == self) {
            CorvessaLogger::Warn("Removing " + entry.name + " because it is targeting this game");
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (entry.androidUrl.empty() || !entry.videoClip) {
            CorvessaLogger::Warn("Removing " + entry.name +
                                 " because it does not contain store url or video");
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    SortByWeight(list);

    if (list.empty()) {
        CorvessaLogger::Error("No CP video and url found!");
        engine.Destroy(&gameObject());
        return;
    }
    if (auto* button = gameObject().GetComponentInChildren<eng::Button>()) {
        eng::Ref<CPButton> self(this);
        button->onClick.AddListener([self] {
            if (CPButton* b = self.Get()) b->LinkToStore();
        });
    }
}

void CPButton::OnEnable() {
    ShuffleVideo();
}

void CPButton::OnDisable() {
    StopPlayback();
}

void CPButton::OnApplicationFocus(bool focused) {
    if (focused)
        ShuffleVideo();
    else
        StopPlayback();
}

void CPButton::ShuffleVideo() {
    if (!_videoList || _videoList->list.empty()) return;
    const auto& list = _videoList->list;
    float total = 0;
    for (const auto& entry : list) total += entry.weight;
    // Picks a point in the summed weights and takes off each weight until the point falls inside
    // one. With weights 3, 1, 1 and r = 3.5, entry 0 is passed, r becomes 0.5 and entry 1 is
    // chosen. If no entry matches, _mediaIndex keeps its former value.
    float r = eng::Engine::Get().random().Range(0.0f, total);
    for (size_t i = 0; i < list.size(); ++i) {
        if (r < list[i].weight) {
            _mediaIndex = static_cast<int32_t>(i);
            break;
        }
        r -= list[i].weight;
    }
    eng::VideoPlayer* player = _vp.Get();
    if (!player || !HasEntry()) return;
    player->clip = list[static_cast<size_t>(_mediaIndex)].videoClip;
    player->Play();
}

void CPButton::LinkToStore() {
    if (!HasEntry()) return;
    eng::Engine::Get().OpenURL((*_videoList)[_mediaIndex].androidUrl);
}

void CPButton::StopPlayback() {
    if (eng::VideoPlayer* player = _vp.Get()) player->Stop();
}

}  // namespace Vellumark
