/*
 * Forwards a component's state changes and routine calls to the engine, which runs the hooks and
 * keeps the routines.
 */
#include "engine/world/Component.h"

#include "engine/world/Engine.h"
#include "engine/world/RoutineScheduler.h"

namespace eng {

Component::~Component() = default;

const std::string& Component::Name() const {
    return gameObject_->Name();
}

void Component::SetEnabled(bool on) {
    if (!CanDisable() || enabled_ == on) return;
    enabled_ = on;
    // The flag is already changed when the engine hears of it; an unattached component just stores
    // it.
    if (gameObject_) Engine::Get().ComponentActivation(*this);
}

bool Component::IsDestroyRequested() const {
    return destroyRequested_ || (gameObject_ && gameObject_->IsDestroyRequested());
}

bool Component::isActiveAndEnabled() const {
    return gameObject_ && gameObject_->activeInHierarchy() && (enabled_ || !CanDisable());
}

RoutineHandle Component::StartRoutine(std::string name, Routine routine) {
    return Engine::Get().scheduler().StartFor(*this, std::move(name), std::move(routine));
}

void Component::StopRoutine(const std::string& name) {
    // A name pointer limits the stop to that name; StopAllRoutines passes null for every name.
    Engine::Get().scheduler().StopOf(*this, &name);
}

bool Component::IsRoutineRunning(const std::string& name) const {
    // Uses Current() and its null check, so asking without an engine answers false.
    const Engine* e = Engine::Current();
    return e && e->RoutineCountOf(*this, name) > 0;
}

void Component::StopRoutine(RoutineHandle handle) {
    Engine::Get().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    Engine::Get().scheduler().StopOf(*this, nullptr);
}

}  // namespace eng
