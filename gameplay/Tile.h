#pragma once
#include "engine/core/Ref.h"
#include "engine/world/Component.h"

class Bullet;

// One square of the board (template "Tile"). A tile is empty, holds a bullet, or holds a gift box.
class Tile : public eng::Component {
public:
    // A bullet stands on the tile. Kept while that bullet flies during a shot, so the next stage can
    // put a bullet of BulletLv back.
    bool isBullet = false;
    // A gift box stands on the tile.
    bool isGiftBox = false;
    // The bullet standing on the tile, or none.
    eng::Ref<::Bullet> Bullet;
    // That bullet's level; 0 when the tile is empty.
    int BulletLv = 0;
};
