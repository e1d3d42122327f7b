#pragma once
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Component.h"

class Tile;

// A gift box on the board (template "GiftBox"), won by breaking a gift-box block in a shot. A touch that
// began on it and is released (outside a shot) opens it into a bullet of a random level.
class GiftBox : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
public:
    // The level a box opens into for the highest level `maxLv` and the bought level `defaultLv`:
    // lo = (int)(0.3 maxLv), raised to the bought level when that is larger or equal; hi = (int)(0.8
    // maxLv), at least 1. A draw from (lo, hi) when lo is below hi, lo when they are equal, and a level
    // from hi to lo (both included, each equally likely) when lo is above hi.
    static int OpenLevel(int maxLv, int defaultLv, eng::Random& random);

    // The press is taken so that its release comes back here; it does nothing itself.
    void OnPointerDown(eng::PointerEventData& data) override;
    // Ignored during a shot; otherwise opens the box.
    void OnPointerUp(eng::PointerEventData& data) override;

    // Opens the box into a bullet of level `lv` on its tile: the tile's box mark cleared, the bullet
    // placed, "OpenParticle" for 1 s, the box released and "Open" played. A box opens once.
    void InstantiateBullet(int lv);

    // The tile it stands on.
    eng::Ref<Tile> CurTile;
};
