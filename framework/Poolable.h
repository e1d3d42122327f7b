#pragma once
#include "engine/world/Component.h"

// Marks a pooled template and its instances, and runs an instance's lifetime.
class Poolable : public eng::Component {
public:
    // True while the instance is handed out. Writing false stops a started lifetime routine.
    bool IsUsing() const { return _isUsing; }
    void SetIsUsing(bool value);

    // Starts the lifetime: after `timer` seconds of game time the instance goes back to its pool.
    // A negative timer counts as 0.
    void Timer(float timer);

    // Set by a release to the pool and cleared by a hand-out, so a second release of an idle instance
    // is told apart (IsUsing is also false for instances the pool has just made).
    bool inPool = false;

private:
    eng::Routine TimerCor(float timer);

    eng::RoutineHandle timerCor;
    bool _isUsing = false;
};
