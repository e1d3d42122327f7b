/*
 * Turns a released touch into a bullet: OnPointerUp draws a level from the GameManager's highest
 * and bought levels, and InstantiateBullet swaps the box for that bullet on its tile. CurTile
 * doubles as the mark of an unopened box, since the first opening empties it.
 */
#include "gameplay/GiftBox.h"

#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"

int GiftBox::OpenLevel(int maxLv, int defaultLv, eng::Random& random) {
    int lo = static_cast<int>(0.3f * static_cast<float>(maxLv));
    if (defaultLv >= lo) lo = defaultLv;
    int hi = static_cast<int>(0.8f * static_cast<float>(maxLv));
    if (hi <= 1) hi = 1;
    // The upper bound is left out of the draw. maxLv 12 with defaultLv 1 gives lo 3 and hi 9, so
    // levels 3 to 8; defaultLv 11 lifts lo to 11, so levels 9 to 11.
    if (lo <= hi) return random.Range(lo, hi);
    // A bought level close to the highest level: any level from hi to lo.
    return random.Range(hi, lo + 1);
}

void GiftBox::OnPointerDown(eng::PointerEventData&) {}

void GiftBox::OnPointerUp(eng::PointerEventData&) {
    GameManager* game = Managers::Game();
    if (!game || game->IsShot) return;
    InstantiateBullet(OpenLevel(game->CurBulletMaxLv, game->BulletDefaultLv, eng::Engine::Get().random()));
}

void GiftBox::InstantiateBullet(int lv) {
    // A box released already (two releases in one frame) opens nothing more.
    Tile* tile = CurTile.Get();
    GameManager* game = Managers::Game();
    if (!tile || !game || IsDestroyRequested()) return;
    CurTile.Reset();
    tile->isGiftBox = false;
    game->AddBullet(tile, lv);
    Managers::Resource()->Instantiate("OpenParticle", transform().position(), 1.0f);
    Managers::Resource()->Destroy(&gameObject());
    Managers::Sound()->Play("Open", Define::Sound::Effect, 1.0f);
}
