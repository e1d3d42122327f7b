#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Text3D.h"
#include "engine/world/Component.h"

// A numbered block of the field (templates "Block1" .. "Block53", one per level, tag "Block"). Its
// strength comes from the template; a bullet that loses against it lowers it, and the label shows it.
class Block : public eng::Component {
public:
    // Each time the block is enabled (made, or taken again from its pool): full strength.
    void OnEnable() override;

    // Sets the current strength and shows it on the label.
    void SetHP(int hp);
    // The effect its break shows: the block's name + "Particle", made at the first call and kept.
    const std::string& ParticleName();

    // Full strength, authored on the template; never written by code.
    int _maxHP = 0;
    // Current strength.
    int HP = 0;
    // The block's level, set by field generation: the money that destroying it pays.
    int BlockLv = 0;
    // The label on the block's top face (optional).
    eng::Ref<eng::Text3D> _hpText;

private:
    std::string _particleName;
};
