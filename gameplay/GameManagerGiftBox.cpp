// The GameManager's board gift boxes: their placement when the next stage is readied.
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/GiftBox.h"
#include "gameplay/RVGiftBox.h"
#include "gameplay/Tile.h"

namespace {

// The highest level from which a rewarded box may be placed.
constexpr int kRVGiftBoxMinMaxLv = 5;

// Makes `name` under "@BulletParents" at the tile's position and marks the tile; the box's component
// (added when the template lacks it) stands on the tile.
template <class Box>
void PlaceBox(const char* name, Tile* tile, const eng::Ref<eng::GameObject>& parent) {
    if (!eng::Ref<Tile>(tile)) return;
    eng::GameObject* p = parent.Get();
    eng::GameObject* go = Managers::Resource()->Instantiate(name, p ? &p->transform() : nullptr);
    if (!go) return;
    go->transform().SetPosition(tile->transform().position());
    go->GetOrAddComponent<Box>()->CurTile = tile;
    tile->isGiftBox = true;
}

}  // namespace

void GameManager::AddGiftBox(Tile* tile) {
    PlaceBox<GiftBox>("GiftBox", tile, BulletParents);
}

void GameManager::AddRVGiftBox(Tile* tile) {
    PlaceBox<RVGiftBox>("RVGiftBox", tile, BulletParents);
}

void GameManager::ResetBullet() {
    bool rvAllowed = true;
    for (const eng::Ref<Tile>& ref : TileList) {
        Tile* tile = ref.Get();
        if (!tile) continue;
        if (tile->isBullet) {
            AddBullet(tile, tile->BulletLv);
        } else if (tile->isGiftBox) {
            // The box already there stays.
        } else if (GiftBoxCount >= 1) {
            --GiftBoxCount;
            AddGiftBox(tile);
        } else if (rvAllowed && CurBulletMaxLv >= kRVGiftBoxMinMaxLv) {
            if (eng::Engine::Get().random().Range(0, 2) == 0) {
                AddRVGiftBox(tile);
                rvAllowed = false;
            }
        }
    }
    GiftBoxCount = 0;
}
