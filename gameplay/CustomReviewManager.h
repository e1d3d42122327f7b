#pragma once
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Routine.h"

// The in-app review prompt, carried by an object of the game scene. The first live one created
// registers itself in `instance`; the game screen starts its delayed request when the stage is 15.
class CustomReviewManager : public eng::Component {
public:
    // The registered review prompt, or none. A later one registers only when no live one is there;
    // nothing removes a live registration.
    static eng::Ref<CustomReviewManager> instance;

    // Registers this one when no live one is registered.
    void Awake() override;

    // Waits 2 seconds of game time, then starts requireRate on this component.
    eng::Routine ReviewDelayCo();
    // Asks the review flow for its card and, when that succeeds, launches it; an error ends the routine
    // silently, and the launch's outcome is not examined.
    eng::Routine requireRate();
    // Starts ReviewDelayCo on this component (for a scene element to bind to; nothing calls it).
    void StoreReview();
};
