/*
 * Ties components to their object, keeping the trigger handler count in step with the list;
 * activation is handed to the engine, and the scene is read from the topmost ancestor.
 */
#include "engine/world/GameObject.h"

#include "engine/world/Engine.h"

namespace eng {

GameObject::GameObject(std::string name, bool isTemplate) : name_(std::move(name)), isTemplate_(isTemplate) {}

GameObject::~GameObject() {
    // Components go before the object; the transform last, since others may ask for it.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

void GameObject::SetActive(bool active) {
    Engine::Get().SetActiveImpl(*this, active);
}

Scene* GameObject::scene() const {
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().scene_;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->transform_ = transform_;
    if (c->handlesTriggers()) ++triggerHandlers_;
    components_.push_back(std::move(component));
    // Runs after the push, so a callback that calls GetComponent on this object already finds the
    // new component.
    if (!isTemplate_ && !building_ && activeInHierarchy_) Engine::Get().ComponentActivation(*c);
}

}  // namespace eng
