#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/render/VideoPlayer.h"
#include "engine/world/Component.h"
#include "sdk/promo/CPVideoList.h"

namespace Vellumark {

// A cross-promotion button: plays the clip of an entry drawn at random by weight from its list and
// opens that entry's store page when its child button is clicked.
//
// When created (Awake) it takes its list (the authored one, else the asset "VideoList") and its player
// (the authored one, else the one on its own object), removes the entries that promote this app or
// lack a store link or a clip (each with a warning), and sorts the rest by weight. The list object
// itself is edited, so every later user of the same loaded asset sees the edited list. With no entry
// left it logs "No CP video and url found!" and destroys its object. Enabling it and regaining focus
// draw and play; disabling it and losing focus stop the player.
class CPButton final : public eng::Component {
public:
    eng::Ref<eng::VideoPlayer> _vp;
    std::shared_ptr<CPVideoList> _videoList;
    int32_t _mediaIndex = 0;

    // Draws an entry by weight and plays its clip (nothing without entries or a player).
    void ShuffleVideo();
    // Opens the androidUrl of entry _mediaIndex (recorded by the engine, never executed).
    void LinkToStore();
    // Stops the player.
    void StopPlayback();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

private:
    bool HasEntry() const { return _videoList && _mediaIndex >= 0 && _mediaIndex < _videoList->count(); }
};

}  // namespace Vellumark
