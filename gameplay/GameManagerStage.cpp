// The GameManager's stage: field generation, the shot and its removals, the gun capture, the stage end,
// the reset and the reward callbacks.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/Block.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "gameplay/run/Goal.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/events/EventTracker.h"

namespace {

eng::Random& Rng() {
    return eng::Engine::Get().random();
}

}  // namespace

// --- field generation ----------------------------------------------------------------------------------

void GameManager::AddStageAndSetGrid() {
    ++Stage;
    eng::SaveData::Save("Stage", Stage);
    if (ui_GameScene) ui_GameScene->SetStageText(Stage);
    if (Stage == 7 || Stage == 20 || Stage == 35) AddTile();
}

std::pair<int, int> GameManager::MaxDmgAndIndex(const std::vector<int>& list) {
    int max = 0, index = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        eng::Log::Info(std::to_string(list[i]));
        if (list[i] > max) {
            max = list[i];
            index = static_cast<int>(i);
        }
    }
    eng::Log::Info("(" + std::to_string(max) + ", " + std::to_string(index) + ")");
    return {max, index};
}

std::vector<int> GameManager::SetBlockListLv(int verticalCount, int hp, int blockMaxLv, bool isPass) {
    std::vector<int> cells;
    if (verticalCount <= 0) return cells;
    int count = hp - verticalCount;
    if (verticalCount < hp && Stage > 5) count += isPass ? -1 : Rng().Range(-1, 2);
    // Cells: a gift-box cell on a draw of 0 while the column has no more than half its cells as gift
    // boxes, otherwise a level-1 block.
    int gifts = 0;
    cells.reserve(static_cast<size_t>(verticalCount));
    for (int i = 0; i < verticalCount; ++i) {
        if (Rng().Range(0, verticalCount) == 0 && gifts <= verticalCount / 2) {
            cells.push_back(kGiftBoxCell);
            ++gifts;
        } else {
            cells.push_back(1);
        }
    }
    // Increments on random block cells below the top level; those no cell can take are dropped.
    for (int n = 0; n < count; ++n) {
        const bool room = std::any_of(cells.begin(), cells.end(),
                                      [&](int c) { return c != kGiftBoxCell && c < blockMaxLv; });
        if (!room) break;
        int index;
        do {
            index = Rng().Range(0, verticalCount);
        } while (cells[static_cast<size_t>(index)] == kGiftBoxCell ||
                 cells[static_cast<size_t>(index)] >= blockMaxLv);
        ++cells[static_cast<size_t>(index)];
    }
    return cells;
}

int GameManager::FieldDepth(int hp) {
    // The products in single precision, cut toward zero (strengths stay far below float's exact range).
    int rows = Rng().Range(static_cast<int>(0.3f * static_cast<float>(hp)),
                           static_cast<int>(0.5f * static_cast<float>(hp)));
    if (rows <= kMinRows) rows = kMinRows;
    if (rows >= kMaxRows) rows = kMaxRows;
    return rows;
}

const char* GameManager::GateTemplate(int kind) {
    if (kind == 0) return "Panta";
    if (kind == 1) return "Size";
    if (kind == 2 || kind == 3) return "Triple";
    return "FireRate";
}

eng::GameObject* GameManager::PlaceFieldObject(const std::string& name, glm::vec3 pos, bool underBlocks) {
    eng::GameObject* go = Managers::Resource()->Instantiate(
        name, underBlocks && BlockParents ? &BlockParents->transform() : nullptr);
    if (!go) return nullptr;  // the resource manager said so
    go->transform().SetPosition(pos);
    _blockList.emplace_back(go);
    return go;
}

void GameManager::InstantiateGiftBox(glm::vec3 pos) {
    PlaceFieldObject("GiftBoxBlock", pos, true);
}

void GameManager::InstantiateBlock(glm::vec3 pos, int lv) {
    if (eng::GameObject* go = PlaceFieldObject("Block" + std::to_string(lv), pos, true))
        if (auto* block = go->GetComponent<Block>()) block->BlockLv = lv;
}

void GameManager::MapSetting() {
    AddStageAndSetGrid();

    // Column strengths.
    std::vector<int> sums(kColumns, 0);
    for (size_t i = 0; i < TileList.size(); ++i) {
        Tile* tile = TileList[i].Get();
        if (!tile || !tile->isBullet) continue;
        sums[i % kColumns] += Bullet::HpOf(tile->BulletLv);
    }
    const auto [maxSum, best] = MaxDmgAndIndex(sums);
    const int hp = Stage < 5 ? maxSum - 1 : maxSum;

    const int rows = FieldDepth(hp);

    _lvListParents.assign(kColumns, {});
    for (int c = 0; c < kColumns; ++c)
        _lvListParents[static_cast<size_t>(c)] =
            c == best ? SetBlockListLv(rows, hp, kBlockMaxLv, true)
                      : SetBlockListLv(rows, sums[static_cast<size_t>(c)], kBlockMaxLv, false);

    for (int c = 0; c < kColumns; ++c) {
        const auto x = static_cast<float>(c - 2);
        const std::vector<int>& column = _lvListParents[static_cast<size_t>(c)];
        for (int r = 0; r < rows; ++r) {
            const glm::vec3 pos(x, 1, static_cast<float>(r + 8));
            const int cell = column[static_cast<size_t>(r)];
            if (cell == kGiftBoxCell)
                InstantiateGiftBox(pos);
            else
                InstantiateBlock(pos, cell);
        }
        if (eng::GameObject* gun = PlaceFieldObject("Gun" + std::to_string(GunLv),
                                                    {x, 1, static_cast<float>(rows + 11)}, false)) {
            // A pooled gun comes back with the collider its capture switched off.
            if (auto* box = gun->GetComponent<eng::BoxCollider>()) box->SetEnabled(true);
        }
    }
    const auto last = static_cast<float>(rows - 1);
    PlaceFieldObject("Destory", {0, 0, static_cast<float>(rows + 13)}, true);
    PlaceFieldObject("Goal1", {0, 0.5f, last + 10.7f}, true);
    eng::GameObject* ending = PlaceFieldObject("Ending", {0, 0, last + 95.7f}, true);
    if (AdvertyObject) {
        const float endingZ = ending ? ending->transform().position().z : last + 95.7f;
        AdvertyObject->transform().SetPosition({-7, 10, endingZ - 15});
    }
    for (int m = 10; m <= 50; m += 10) {
        const char* name = GateTemplate(Rng().Range(0, 15));
        const float x = Rng().Range(0, 2) == 0 ? 1.5f : -1.5f;
        PlaceFieldObject(name, {x, 0.5f, last + 90.7f - static_cast<float>(m)}, true);
    }
    if (Player) {
        Player->SetActive(true);
        Player->transform().SetPosition({0, 0, static_cast<float>(rows + 14)});
    }
    WarmFieldPools();
}

void GameManager::WarmFieldPools() {
    // A block breaks once: its level's effect is wanted at most once per block of that level.
    std::unordered_map<std::string, int> wanted;
    for (const eng::Ref<eng::GameObject>& ref : _blockList) {
        eng::GameObject* go = ref.Get();
        if (!go) continue;
        // The contact rules' tags: a "Block" with its Block shows its own effect, a "GiftBox" the box's.
        if (Block* block = go->GetComponent<Block>(); block && go->CompareTag("Block"))
            ++wanted[block->ParticleName()];
        else if (go->CompareTag("GiftBox"))
            ++wanted[Bullet::kGiftBoxParticle];
    }
    wanted[Bullet::kDestoryBulletParticle] += static_cast<int>(BulletList.size());
    for (const auto& [name, count] : wanted) Managers::Resource()->Prewarm(name, count);
}

// --- the shot ------------------------------------------------------------------------------------------

bool GameManager::Shot() {
    if (IsShot) return false;
    RewardMoney = 0;
    if (BulletList.empty()) return false;
    // By index, the length read anew each time (a launch changes nothing in the list).
    for (size_t i = 0; i < BulletList.size(); ++i)
        if (Bullet* b = BulletList[i].Get()) b->Shot();
    if (CameraManager* camera = Managers::Camera()) camera->ActiceFollowCamera();
    Managers::Sound()->Play("Shot", Define::Sound::Effect, 1.0f);
    MapSetting();
    IsShot = true;
    IsEnd = false;
    return true;
}

void GameManager::DestoryBlock(eng::GameObject* block) {
    auto it = std::find_if(_blockList.begin(), _blockList.end(),
                           [block](const eng::Ref<eng::GameObject>& r) { return r.Get() == block; });
    if (it == _blockList.end() || !block) return;
    _blockList.erase(it);
    Managers::Resource()->Destroy(block);
    Managers::Sound()->Play("Block", Define::Sound::Effect, 0.2f);
}

void GameManager::AddGunHead(eng::GameObject* gunhead, const std::string& bulletname) {
    Gun* gun = gunhead ? gunhead->GetComponent<Gun>() : nullptr;
    if (!gun || GunHeadList.size() >= _gunPos.size()) return;
    if (Player) gunhead->transform().SetParent(&Player->transform(), true);
    eng::Tweens::LocalMoveTo(gunhead->transform(), _gunPos[GunHeadList.size()], 1)
        .SetEase(eng::Ease::OutCubic);
    gun->BulletName = "R" + bulletname;
    GunHeadList.emplace_back(gun);
}

// --- stage end -----------------------------------------------------------------------------------------

void GameManager::EndGame() {
    // A stage ends once: two end contacts in one step, or the goal with an end box, end it here only.
    if (IsEnd) return;
    IsEnd = true;
    FireRateInterval = 0.5f;
    if (ui_GameScene) ui_GameScene->ActiveEndGamePanel(RewardMoney, GiftBoxCount);
    Vellumark::EventTracker::ClearStage(Stage, "Stage");
    if (CameraManager* camera = Managers::Camera()) camera->EndCamera();
}

void GameManager::ChangeRunningGame() {
    IsGunHeadRun = true;
    if (ui_GameScene) ui_GameScene->ActivePlayerController();
    if (Stage > 7) Vellumark::AdsManager::ShowInterstitial();
}

bool GameManager::CanReady() const {
    return IsShot && IsEnd;
}

void GameManager::Reset() {
    IsSize = false;
    IsTriple = false;
    IsPanta = false;
    IsGunHeadRun = false;
    ResetMap();
    ResetGunHead();
    ResetBullet();
    if (GunLv <= kMaxGunLv - 1) {
        // A random integer from 0 to 2.
        if (Rng().Range(0, 3) == 1 && Stage >= 3 && ui_GameScene) ui_GameScene->ActiveGunUpgradePanel();
    }
    GetMoney(RewardMoney);
}

void GameManager::ResetMap() {
    // The goal's money pieces are not its children: they go before the field, or they would stay.
    for (const eng::Ref<eng::GameObject>& go : _blockList)
        if (go)
            if (Goal* goal = go->GetComponent<Goal>()) goal->DestoryMoney();
    // Objects already gone (gates that removed themselves) or back in their pool are skipped by the
    // release itself.
    for (const eng::Ref<eng::GameObject>& go : _blockList)
        if (go) Managers::Resource()->Destroy(go.Get());
    _blockList.clear();
    ChangeBackgroundColor();
}

void GameManager::ResetGunHead() {
    // Each gun was a field object too: one that ResetMap released back to its pool is left there.
    for (const eng::Ref<Gun>& gun : GunHeadList) {
        if (!gun) continue;
        // A pooled gun comes back for the next field: its move to the runner's slot must not go on there.
        eng::Tweens::KillTweensOf(gun->transform());
        Managers::Resource()->Destroy(&gun->gameObject());
    }
    GunHeadList.clear();
}

void GameManager::ChangeBackgroundColor() {
    // A random integer from 0 to 6; a sky the assets lack leaves the scene without one.
    const int n = Rng().Range(0, 7);
    eng::RenderSettings::Current().SetSkybox(
        Managers::Resource()->Load<eng::Material>("Sky" + std::to_string(n)));
}

// --- rewards -------------------------------------------------------------------------------------------

void GameManager::GetEndRVReward() {
    // A late reward (the stage already readied) grants nothing: the money is banked once.
    if (!CanReady()) return;
    GetMoney(5 * RewardMoney);
    if (ui_GameScene) ui_GameScene->Ready();
    SendRVEvent("Money");
}

void GameManager::UnLockReward() {
    if (ui_GameScene) ui_GameScene->CloseUnLockBulletPanel();
    SendRVEvent("UnLockBullet");
    const int lv = CurBulletMaxLv - 1;
    Tile* tile = FirstFreeTile();
    if (!tile || lv < 1) return;
    if (IsShot) {
        // During a shot the bullet is only recorded: the reset makes it. A bullet made now would join
        // the flying ones' list, which the camera waits to see empty.
        tile->isBullet = true;
        tile->BulletLv = lv;
        SaveBoard();
        return;
    }
    AddBullet(tile, lv);
}

void GameManager::GunLvUpgrade() {
    if (GunLv <= kMaxGunLv - 1) {
        ++GunLv;
        eng::SaveData::Save("GunLv", GunLv);
    }
    if (ui_GameScene) ui_GameScene->CloseGunUpgradePanel();
    SendRVEvent("GunUpgrade");
}

void GameManager::SendRVEvent(const std::string& value) {
    Vellumark::EventTracker::LogCustomEvent("RV", Vellumark::EventParameters{{"RV_Type", value}});
}
