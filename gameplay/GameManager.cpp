/*
 * Holds the state of the building board (money, tiles, bullets, bought level, quest) and saves
 * each change as it is made. Init restores it in a fixed order: LoadProgress gives the grid level
 * that SetTile needs, and SetTile makes the tiles that LoadBullet fills. A tile's index in
 * TileList is its identity in the save, so tiles are only appended. AddBullet and TileInit are the
 * pair that puts a bullet on a tile and takes it off, keeping tile, bullet and BulletList in step;
 * purchases and drags both go through them. The UI is optional throughout, and game state changes
 * without it.
 */
#include "gameplay/GameManager.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/Quest.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "sdk/events/EventTracker.h"

namespace {

// A custom analytics event with one string parameter.
void ReportEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    Vellumark::EventTracker::LogCustomEvent(name, Vellumark::EventParameters{{parameter, value}});
}

// A saved integer clamped to [low, high]; a correction is one warning naming the key.
int Corrected(const char* key, int value, int low, int high) {
    // A saved "Grid" of -3 is used as 0. Only the returned value is corrected; the stored one
    // stays until a later save replaces it.
    const int fixed = std::clamp(value, low, high);
    if (fixed != value)
        eng::Log::Warning(
            fmt::format("Saved \"{}\" was {}, outside {}..{}: {} is used", key, value, low, high, fixed));
    return fixed;
}

eng::Transform* TransformOf(const eng::Ref<eng::GameObject>& go) {
    eng::GameObject* p = go.Get();
    return p ? &p->transform() : nullptr;
}

}  // namespace

// These two keys are the save format. LoadBoardRecord checks for exactly these and for no others,
// so a new field must be added there as well, or every entry would count as unusable.
void to_json(nlohmann::json& j, const TileRecord& r) {
    j = nlohmann::json{{"isBullet", r.isBullet}, {"BulletLv", r.BulletLv}};
}

void from_json(const nlohmann::json& j, TileRecord& r) {
    j.at("isBullet").get_to(r.isBullet);
    j.at("BulletLv").get_to(r.BulletLv);
}

// The five positions form a V: one at the front, then two pairs, each half a unit further back and
// further out.
GameManager::GameManager()
    : _gunPos{glm::vec3(0, 0.5f, 0), glm::vec3(-0.5f, 0.5f, -0.5f), glm::vec3(0.5f, 0.5f, -0.5f),
              glm::vec3(-1, 0.5f, -1), glm::vec3(1, 0.5f, -1)} {}

// --- start ---------------------------------------------------------------------------------------------

void GameManager::Init() {
    // 1. The first run's stage-0 clear report.
    if (eng::PlayerPrefs::GetInt("clear", 0) == 0) {
        Vellumark::EventTracker::ClearStage(0, "Stage");
        eng::PlayerPrefs::SetInt("clear", 1);
    }

    // A second start of the game scene begins from fresh lists: the old scene's objects are gone.
    TileList.clear();
    BulletList.clear();
    _blockList.clear();
    _readyParticleList.clear();
    GunHeadList.clear();
    _lvListParents.clear();

    // 2, 3. The scene objects.
    eng::Engine& engine = eng::Engine::Get();
    TileParents = engine.Find("@TileParents");
    BulletParents = engine.Find("@BulletParents");
    BlockParents = engine.Find("@BlockParents");
    Player = engine.Find("@Player");
    AdvertyObject = engine.Find("@Adverty");
    if (eng::GameObject* player = Player.Get()) player->SetActive(false);
    eng::GameObject* grid = engine.Find("Grid");
    _girdImg = grid ? grid->GetComponent<eng::SpriteRenderer>() : nullptr;
    _trash = engine.Find("Trash");
    if (eng::GameObject* trash = _trash.Get()) trash->SetActive(false);

    // 4, 5. Progress and the stage's flags.
    LoadProgress();
    // IsEnd starts out true; while it holds, the camera's FindTarget does not start the running
    // view.
    IsGunHeadRun = IsSize = IsTriple = IsPanta = IsQuestClear = false;
    IsEnd = true;
    FireRateInterval = 0.5f;

    UI_GameScene* ui = ui_GameScene.Get();
    // 6, 7.
    if (ui) ui->SetStageText(Stage);
    // LoadProgress has already clamped the level used as the index here.
    BulletPrice = kBulletPriceList[BulletDefaultLv];
    GiftBoxCount = 0;

    // 8. The board.
    SetTile();
    LoadBullet();
    // AddBullet checks the quest for each restored bullet, but an empty board adds none, so this
    // call sets the quest state in that case too.
    CheckQuestClear();

    // 9. Texts, bar and guide.
    if (ui) {
        ui->SetMoneyText();
        ui->SetBulletPriceText();
    }
    RefreshStackFill();
    if (ui) ui->Guide(true);

    // 10. The five column lists that field generation replaces.
    for (std::vector<int>* list : {&_lvList0, &_lvList1, &_lvList2, &_lvList3, &_lvList4})
        _lvListParents.push_back(*list);

    // 11.
    Managers::Sound()->Play("BackGround", Define::Sound::Bgm, 0.5f);
}

void GameManager::LoadProgress() {
    using eng::SaveData;
    // Money is the one value taken without a range check; a new save starts with 160.
    Money = SaveData::Load<int>("Money", 160);
    Stage = Corrected("Stage", SaveData::Load<int>("Stage", 0), 0, std::numeric_limits<int>::max());
    _gridlv = Corrected("Grid", SaveData::Load<int>("Grid", 0), 0, kMaxGridLv);
    // Read early but corrected only further down, because its upper limit depends on the bought
    // level. With a step of 5, for example, the range is 0 to 4 below the last level and 0 to 5 at
    // it.
    const int stack = SaveData::Load<int>("CurBulletStack", 0);
    BulletDefaultLv =
        Corrected("DefaultBulletLv", SaveData::Load<int>("DefaultBulletLv", 1), 1, kMaxDefaultLv);
    // Below the last bought level a full count would have raised the level; at the last one the count
    // stops at its step.
    const int stackHigh = kBulletStackMax[BulletDefaultLv] - (BulletDefaultLv < kMaxDefaultLv ? 1 : 0);
    _curBulletStack = Corrected("CurBulletStack", stack, 0, stackHigh);
    CurBulletMaxLv = Corrected("MaxLv", SaveData::Load<int>("MaxLv", 1), 1, Bullet::kMaxLv);
    GunLv = Corrected("GunLv", SaveData::Load<int>("GunLv", 0), 0, kMaxGunLv);
}

void GameManager::Haptic(eng::HapticPreset type) {
    if (Managers::Data()->UseHaptic()) eng::Haptics::Play(type);
}

// --- money ---------------------------------------------------------------------------------------------

namespace {
// Money from a save can lie anywhere in the int range: a sum past it stops at the end of the range.
int SaturatingAdd(int a, long long b) {
    // The sum is formed in long long, so it cannot wrap before the clamp: 2147483600 plus 100
    // becomes 2147483647.
    return static_cast<int>(
        std::clamp<long long>(a + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void GameManager::GetMoney(int money) {
    Money = SaturatingAdd(Money, money);
    eng::SaveData::Save("Money", Money);
    if (UI_GameScene* ui = ui_GameScene.Get()) ui->SetMoneyText();
}

// Does not test the balance, so money can go below zero; AddBulletBtn compares it with the price
// before calling.
void GameManager::SpendMoney(int money) {
    // Widened before the minus sign, because negating the lowest int would overflow.
    Money = SaturatingAdd(Money, -static_cast<long long>(money));
    eng::SaveData::Save("Money", Money);
    if (UI_GameScene* ui = ui_GameScene.Get()) ui->SetMoneyText();
}

// --- board ---------------------------------------------------------------------------------------------

void GameManager::MakeTile(int x, int z) {
    eng::GameObject* go = Managers::Resource()->Instantiate("Tile", TransformOf(TileParents));
    if (!go) return;
    go->transform().SetPosition({static_cast<float>(x), 1.0f, static_cast<float>(z)});
    TileList.emplace_back(go->GetOrAddComponent<Tile>());
}

void GameManager::SetGridSprite() {
    eng::SpriteRenderer* grid = _girdImg.Get();
    if (!grid) return;
    grid->sprite = Managers::Resource()->Load<eng::Sprite>("GridLv" + std::to_string(_gridlv));
    // Each background is drawn for its number of rows about its middle: it follows the board's middle.
    eng::Transform& t = grid->transform();
    const glm::vec3 p = t.position();
    // Rows run from 0 to _gridlv + 1, so level 0 has its middle at z 0.5 and level 3, with rows 0
    // to 4, at z 2.
    t.SetPosition({p.x, p.y, static_cast<float>(_gridlv + 1) * 0.5f});
}

void GameManager::SetTile() {
    // Five columns by _gridlv + 2 rows, so level 0 makes 10 tiles. Going row by row fixes the
    // index as 5 * z + x + 2: the tile at x 1, z 1 is number 8. Saved boards rely on this order.
    for (int z = 0; z <= _gridlv + 1; ++z)
        for (int x = -2; x <= 2; ++x) MakeTile(x, z);
    SetGridSprite();
}

void GameManager::AddTile() {
    if (_gridlv >= kMaxGridLv) return;
    // Raised first, because the new row's z is taken from the new level: going from 0 to 1 adds
    // the row at z 2. The row goes to the end of TileList, so the indices of existing tiles keep
    // their meaning.
    ++_gridlv;
    for (int x = -2; x <= 2; ++x) MakeTile(x, _gridlv + 1);
    SetGridSprite();
    eng::SaveData::Save("Grid", _gridlv);
}

std::vector<TileRecord> GameManager::LoadBoardRecord() const {
    std::vector<TileRecord> records;
    if (!eng::SaveData::KeyExists("TileList")) return records;
    // Entry by entry, so one unusable entry costs that tile only and not the whole board.
    const nlohmann::json list = eng::Engine::Get().Service<eng::Storage>().save().LoadList("TileList");
    int unusable = 0;
    for (const nlohmann::json& entry : list) {
        TileRecord r;
        // The order of the tests matters: the entry is const, and reading a missing key from a
        // const json object is undefined, so contains comes before each access.
        const bool wellFormed = entry.is_object() && entry.size() == 2 && entry.contains("isBullet") &&
                                entry["isBullet"].is_boolean() && entry.contains("BulletLv") &&
                                entry["BulletLv"].is_number_integer();
        if (wellFormed) {
            r.isBullet = entry["isBullet"].get<bool>();
            const long long lv = entry["BulletLv"].get<long long>();
            // Clamped while still 64 bits wide, to one step past the valid range on either side,
            // so a bad level still fails the test below. Narrowed directly, 4294967297 would turn
            // into 1 and pass. An empty tile gets level 0 whatever was stored.
            r.BulletLv = r.isBullet ? static_cast<int>(std::clamp<long long>(lv, 0, Bullet::kMaxLv + 1)) : 0;
        }
        if (!wellFormed || (r.isBullet && (r.BulletLv < 1 || r.BulletLv > Bullet::kMaxLv))) {
            ++unusable;
            // The empty record is still pushed, because skipping it would shift every later bullet
            // by one tile.
            r = TileRecord{};
        }
        records.push_back(r);
    }
    if (unusable > 0)
        eng::Log::Warning(fmt::format("Saved \"TileList\" had {} unusable entr{}: those tiles start empty",
                                      unusable, unusable == 1 ? "y" : "ies"));
    return records;
}

void GameManager::LoadBullet() {
    // The records must be read in full before the loop: each AddBullet saves the board again, and
    // until the last one that save holds only the bullets placed so far.
    const std::vector<TileRecord> records = LoadBoardRecord();
    // The lengths can differ, for instance when AddTile has added a row and the board has not been
    // saved since; the extra tiles start empty.
    const size_t n = std::min(records.size(), TileList.size());
    for (size_t i = 0; i < n; ++i)
        if (records[i].isBullet) AddBullet(TileList[i].Get(), records[i].BulletLv);
}

Bullet* GameManager::AddBullet(Tile* tile, int lv) {
    if (!eng::Ref<Tile>(tile)) return nullptr;
    // The level picks the prefab by name, so level 3 needs one called "Bullet3".
    eng::GameObject* go =
        Managers::Resource()->Instantiate("Bullet" + std::to_string(lv), TransformOf(BulletParents));
    if (!go) return nullptr;
    Bullet* bullet = go->GetOrAddComponent<Bullet>();
    eng::Transform& t = go->transform();
    // The growth from nothing to full size is only visual; the bullet counts on the board at once.
    t.SetLocalScale(glm::vec3(0.0f));
    eng::Tweens::ScaleTo(t, 1.0f, 0.5f).SetEase(eng::Ease::OutQuint);
    t.SetPosition(tile->transform().position());

    // The list entry and the links in both directions are set before the calls below, because the
    // quest check and the save read the tiles.
    BulletList.emplace_back(bullet);
    bullet->CurTile = tile;
    bullet->LV = lv;
    tile->BulletLv = lv;
    tile->isBullet = true;
    tile->Bullet = bullet;

    SetBulletMaxLv(lv);
    CheckQuestClear();
    SaveBoard();
    return bullet;
}

void GameManager::SetBulletMaxLv(int lv) {
    // The maximum only rises, so each new level is saved and reported once, and restoring a board
    // of known levels sends nothing.
    if (lv <= CurBulletMaxLv) return;
    CurBulletMaxLv = lv;
    eng::SaveData::Save("MaxLv", CurBulletMaxLv);
    SendBulletEvent("LV_" + std::to_string(lv));
}

void GameManager::SendBulletEvent(const std::string& value) {
    ReportEvent("LV", "Bullet_LV", value);
}

void GameManager::SendDBulletEvent(const std::string& value) {
    ReportEvent("LV", "def_Bullet_LV", value);
}

Tile* GameManager::FirstFreeTile() const {
    // List order means that free places fill from the row at z 0, starting at x -2. The result is
    // null when every tile is taken.
    for (const eng::Ref<Tile>& ref : TileList)
        if (Tile* tile = ref.Get(); tile && !tile->isBullet && !tile->isGiftBox) return tile;
    return nullptr;
}

void GameManager::AddBulletBtn() {
    if (UI_GameScene* ui = ui_GameScene.Get()) ui->Guide(false);
    if (IsShot) return;
    Tile* tile = FirstFreeTile();
    // Both conditions are tested before any money is spent, so a full board costs nothing.
    if (!tile || Money < BulletPrice) return;
    SpendMoney(BulletPrice);
    AddBullet(tile, BulletDefaultLv);
    // Comes after the payment and the new bullet, so a purchase that raises the level is still
    // made at the old price and level; the price text is refreshed afterwards.
    SetDefaultBulletLv();
    if (UI_GameScene* ui = ui_GameScene.Get()) ui->SetBulletPriceText();
    Haptic(eng::HapticPreset::MediumImpact);
    Managers::Sound()->Play("BulletSound", Define::Sound::Effect, 1.0f);
}

void GameManager::SetDefaultBulletLv() {
    const int step = kBulletStackMax[BulletDefaultLv];
    if (BulletDefaultLv >= kMaxDefaultLv) {
        // The last bought level: the count stops at its step and the bar stays full.
        _curBulletStack = std::min(_curBulletStack + 1, step);
        eng::SaveData::Save("CurBulletStack", _curBulletStack);
    } else {
        // With a step of 5 the fifth purchase raises the level, loads the new price and sets the
        // count back to 0.
        ++_curBulletStack;
        eng::SaveData::Save("CurBulletStack", _curBulletStack);
        if (_curBulletStack >= step) {
            ++BulletDefaultLv;
            SendDBulletEvent("LV_" + std::to_string(BulletDefaultLv));
            eng::SaveData::Save("DefaultBulletLv", BulletDefaultLv);
            BulletPrice = kBulletPriceList[BulletDefaultLv];
            _curBulletStack = 0;
            eng::SaveData::Save("CurBulletStack", _curBulletStack);
        }
    }
    RefreshStackFill();
}

void GameManager::RefreshStackFill() {
    if (UI_GameScene* ui = ui_GameScene.Get())
        ui->SetBulletStackFill(static_cast<float>(_curBulletStack),
                               static_cast<float>(kBulletStackMax[BulletDefaultLv]), BulletDefaultLv);
}

void GameManager::BulletTouchDown(int lv, Bullet* bullet) {
    if (eng::GameObject* trash = _trash.Get()) trash->SetActive(true);
    for (const eng::Ref<Bullet>& ref : BulletList) {
        Bullet* other = ref.Get();
        // The held bullet is left out, so markers appear only on the others it could merge with.
        // They are kept in _readyParticleList for BulletTouchUp to destroy.
        if (!other || other == bullet || other->LV != lv) continue;
        if (eng::GameObject* marker =
                Managers::Resource()->Instantiate("ReadyParticle", other->transform().position()))
            _readyParticleList.emplace_back(marker);
    }
}

void GameManager::BulletTouchUp() {
    for (const eng::Ref<eng::GameObject>& marker : _readyParticleList)
        Managers::Resource()->Destroy(marker.Get());
    _readyParticleList.clear();
    if (eng::GameObject* trash = _trash.Get()) trash->SetActive(false);
}

// Resolves a drop in a fixed order: move to a free tile, merge with an equal bullet, sell at the
// trash, or else go back to the starting tile. The first that applies ends the call.
void GameManager::PosChange(Bullet* bullet, glm::vec3 bulletPos, Tile* curTile, int lv) {
    if (!eng::Ref<Bullet>(bullet)) return;
    for (const eng::Ref<Tile>& ref : TileList) {
        Tile* tile = ref.Get();
        if (!tile || tile == curTile || tile->isGiftBox) continue;
        // Tiles are one unit apart, so at most one can be nearer than 0.5. The distance includes
        // height, and the negated form also rejects a position that is not a number.
        if (!(glm::distance(bulletPos, tile->transform().position()) < 0.5f)) continue;
        if (!tile->isBullet) {
            // Move: the held bullet goes and a new one grows on the tile.
            TileInit(curTile);
            AddBullet(tile, lv);
            Haptic(eng::HapticPreset::LightImpact);
            return;
        }
        Bullet* other = tile->Bullet.Get();
        // A top-level bullet, a tile without a live bullet or a different level rules out the
        // merge; the search goes on and normally ends with the bullet going back.
        if (lv > Bullet::kMaxLv - 1 || !other || bullet->LV != other->LV) continue;
        // Merge into the next level.
        if (lv + 1 >= 3 && lv >= CurBulletMaxLv)
            if (UI_GameScene* ui = ui_GameScene.Get()) ui->ActiveUnLockBulletPanel(lv + 1);
        // TileInit destroys the bullet on the tile it is given, so from here on the code works
        // with lv and no longer with the held bullet.
        TileInit(curTile);
        TileInit(tile);
        // AddBullet raises CurBulletMaxLv, so the unlock test has to come before it. Two level 2
        // bullets make one of level 3, and the panel opens if 2 was the highest level so far.
        AddBullet(tile, lv + 1);
        Managers::Resource()->Instantiate("MergeParticle", tile->transform().position(), 1.0f);
        Managers::Sound()->Play("BulletSound", Define::Sound::Effect, 1.0f);
        Haptic(eng::HapticPreset::MediumImpact);
        return;
    }
    if (eng::GameObject* trash = _trash.Get();
        trash && glm::distance(bulletPos, trash->transform().position()) < 0.5f) {
        TileInit(curTile);
        Managers::Resource()->Instantiate("SellParticle", bulletPos, 1.0f);
        // Level 1 sells for 50 and level 4 for 125.
        GetMoney(25 * lv + 25);
        // Moves and merges are saved by AddBullet; a sale adds no bullet, so it has to save the
        // emptied tile itself.
        SaveBoard();
        return;
    }
    if (curTile) bullet->transform().SetPosition(curTile->transform().position());
}

// Does not save the board; PosChange follows it with AddBullet or SaveBoard.
void GameManager::TileInit(Tile* tile) {
    if (!eng::Ref<Tile>(tile)) return;
    if (Bullet* bullet = tile->Bullet.Get()) {
        // The list entry goes first, while the pointer it is compared with still belongs to a live
        // bullet.
        DestoryBulletList(bullet);
        Managers::Resource()->Destroy(&bullet->gameObject());
    }
    tile->Bullet.Reset();
    tile->isBullet = false;
    tile->BulletLv = 0;
}

void GameManager::DestoryBulletList(Bullet* bullet) {
    auto it = std::find_if(BulletList.begin(), BulletList.end(),
                           [bullet](const eng::Ref<Bullet>& ref) { return ref.Get() == bullet; });
    if (it != BulletList.end()) BulletList.erase(it);
}

std::vector<TileRecord> GameManager::BoardRecord() const {
    std::vector<TileRecord> records;
    records.reserve(TileList.size());
    for (const eng::Ref<Tile>& ref : TileList) {
        const Tile* tile = ref.Get();
        // A tile that is gone still yields an empty record, so the later entries keep their index.
        records.push_back(tile ? TileRecord{tile->isBullet, tile->BulletLv} : TileRecord{});
    }
    return records;
}

void GameManager::SaveBoard() {
    eng::SaveData::Save("TileList", BoardRecord());
}

// --- quest ---------------------------------------------------------------------------------------------

void GameManager::CheckQuestClear() {
    UI_GameScene* ui = ui_GameScene.Get();
    // The count is built up again from the tiles on each call, so IsQuestClear can fall back to
    // false when a needed bullet is merged away.
    if (ui) ui->SetQuest(0);
    const Quest* quest = Managers::Q();
    // With no quest row for this level nothing is counted and the shown count stays 0.
    if (!Quest::HasRow(quest->QuestLv)) {
        IsQuestClear = false;
        return;
    }
    const int lv = quest->CurrentBulletLv();
    const int needed = quest->CurrentCount();
    int count = 0;
    for (const eng::Ref<Tile>& ref : TileList) {
        const Tile* tile = ref.Get();
        if (!tile || !tile->isBullet || tile->BulletLv != lv) continue;
        ++count;
        if (ui) ui->SetQuest(count);
        // Counting stops at the needed number, so the display never passes it: with 2 needed and 3
        // matching tiles it shows 2 and the quest is clear.
        if (count >= needed) {
            IsQuestClear = true;
            if (ui) ui->ClearQuest();
            return;
        }
    }
    IsQuestClear = false;
}

void GameManager::SendQuestEvent(const std::string& value) {
    ReportEvent("quest", "Quest", value);
}
