#pragma once
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "engine/world/Component.h"

// The fire-rate gate "FireRate": a number that the gun-head bullets raise and that changes the
// volley interval when the runner passes through. Its sign shows green (0 and above) or red.
class FireRate : public eng::Component {
public:
    // Draws Rate from -100..149 and _dmg from 1..3, copies the renderer's materials and shows Rate.
    void OnEnable() override;
    // A "Bullet" raises Rate by _dmg and is released; then the "Player" passing changes the interval
    // by Rate and the gate releases itself.
    void OnTriggerEnter(eng::Collider& other) override;

    // Rate += dmg, then SetPanel.
    void SetFireRate(int dmg);
    // Shows Rate: the sign material (slot 1) and the background green or red, the text "+N" or "-N",
    // and a short pulse of the text.
    void SetPanel();

    // The gate renderer's material list, copied when the gate is enabled; slot 1 is the sign.
    std::vector<std::shared_ptr<eng::Material>> panelMat;
    eng::Ref<eng::SpriteRenderer> backGround;
    eng::Ref<eng::Text3D> rateText;
    int Rate = 0;
    int _dmg = 0;

private:
    // The gate's mesh renderer (on the gate, else the first below it).
    eng::MeshRenderer* Renderer() const;
};
