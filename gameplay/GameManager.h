#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Renderers.h"
#include "engine/world/Component.h"

class UI_GameScene;
class Tile;
class Bullet;
class Gun;

// One entry of the saved board record "TileList": whether a bullet stands on the tile and its level.
struct TileRecord {
    bool isBullet = false;
    int BulletLv = 0;
};

// The gameplay's holder of state and rules, added to "@Managers" by the hub: money, stage, the
// board, the flags of a stage and the fixed tables. Every change of Money goes through GetMoney or
// SpendMoney (add or subtract, save "Money", refresh the money text).
//
// Board order: TileList holds the tiles row by row from the row nearest the player (z = 0) and,
// within a row, from x = -2 to x = 2; a tile's index modulo 5 is its column. Every walk over the
// board goes in this order and takes the first match.
class GameManager : public eng::Component {
public:
    // Board width, bought-level and bullet-level bounds, tile rows.
    static constexpr int kColumns = 5;
    static constexpr int kMaxDefaultLv = 16;
    static constexpr int kMaxGridLv = 3;
    static constexpr int kMaxGunLv = 9;

    // The empty lists and the built-in tables; every other number 0 and every flag false until Init.
    GameManager();

    // Starts play when the game scene starts: the first run's stage-0 clear report, the scene objects,
    // the saved progress (values out of range are corrected, one log line per key), the tiles, the
    // saved bullets, the quest, the texts, the guide and the background music.
    void Init();
    // Does nothing; the hub calls it last when it clears its managers.
    void Clear() {}
    // Plays a haptic preset while the haptic switch is on.
    void Haptic(eng::HapticPreset type);

    // --- money ---------------------------------------------------------------------------------------
    // Adds (subtracts) `money`, saves "Money" and refreshes the money text. The amount is not tested:
    // callers test affordability first.
    void GetMoney(int money);
    void SpendMoney(int money);

    // --- board ---------------------------------------------------------------------------------------
    // Lays out _gridlv + 2 rows of five tiles under "@TileParents" and shows the grid background.
    void SetTile();
    // Adds one empty row at z = _gridlv + 1 (after raising _gridlv) and saves "Grid"; nothing at
    // _gridlv 3 or more.
    void AddTile();
    // Restores the saved board record "TileList" onto the tiles, in board order.
    void LoadBullet();
    // Places a new bullet of level `lv` on `tile`: made under "@BulletParents", growing from zero
    // scale, listed, recorded on the tile; raises the highest level, tests the quest and saves the
    // board. The one way a bullet is put on the board. Returns the bullet, or none when the tile is
    // gone or the template "Bullet<lv>" is missing (nothing changes then).
    Bullet* AddBullet(Tile* tile, int lv);
    // When `lv` is above CurBulletMaxLv: raises it, saves "MaxLv" and sends "LV" with "LV_<lv>".
    void SetBulletMaxLv(int lv);
    // The analytics event "LV" with "Bullet_LV" (highest level) or "def_Bullet_LV" (bought level).
    void SendBulletEvent(const std::string& value);
    void SendDBulletEvent(const std::string& value);
    // The buy button: hides the guide; outside a shot, with a free tile and enough money, buys a bullet
    // of the bought level on the first free tile.
    void AddBulletBtn();
    // Counts a purchase and raises the bought level when the count reaches its step. At the last
    // bought level (16) the count stops at its step and the bar stays full.
    void SetDefaultBulletLv();
    // A bullet was pressed: shows the trash and a marker on every other bullet of level `lv`.
    void BulletTouchDown(int lv, Bullet* bullet);
    // The held bullet was released: removes the markers and hides the trash.
    void BulletTouchUp();
    // The drop rules for `bullet`, released at `bulletPos`, standing on `curTile`, of level `lv`: the
    // first that applies of move, merge (walking the tiles in board order), sell (near the trash) and
    // return to its tile.
    void PosChange(Bullet* bullet, glm::vec3 bulletPos, Tile* curTile, int lv);
    // Empties a tile: its bullet leaves BulletList and is released.
    void TileInit(Tile* tile);
    // Removes `bullet` from BulletList when it is there.
    void DestoryBulletList(Bullet* bullet);
    // The board as the saved record: one entry per tile in board order.
    std::vector<TileRecord> BoardRecord() const;
    // Saves the board record "TileList".
    void SaveBoard();
    // The first tile in board order with neither a bullet nor a gift box, or none.
    Tile* FirstFreeTile() const;

    // --- gift boxes ----------------------------------------------------------------------------------
    // Restores the board and places the boxes when the next stage is readied, walking the tiles in
    // board order: a recorded bullet comes back (AddBullet); a box already there stays; otherwise, while
    // gift boxes won are left, the tile gets one; otherwise, from a highest level of 5 on and until one
    // is placed, a draw from (0, 2) gives the tile a rewarded box on 0. Boxes without a free tile are
    // lost: GiftBoxCount ends at 0.
    void ResetBullet();
    // A "GiftBox" (or "RVGiftBox") under "@BulletParents" at the tile's position, standing on `tile`,
    // which is marked as holding a box. Nothing when the tile is gone or the template is missing.
    void AddGiftBox(Tile* tile);
    void AddRVGiftBox(Tile* tile);

    // --- quest ---------------------------------------------------------------------------------------
    // Counts the board's bullets of the current quest level, updates the quest display and
    // IsQuestClear. A quest level without a table row is never met.
    void CheckQuestClear();
    // The analytics event "quest" with "Quest" = value.
    void SendQuestEvent(const std::string& value);

    // --- field generation -----------------------------------------------------------------------------
    // Block levels, the gift-box cell marker, the field's depth bounds.
    static constexpr int kBlockMaxLv = 53;
    static constexpr int kGiftBoxCell = 999;
    static constexpr int kMinRows = 3;
    static constexpr int kMaxRows = 60;
    // Raises Stage and saves it, shows it, and adds a tile row when the new stage is 7, 20 or 35.
    void AddStageAndSetGrid();
    // The largest value of `list` and the index of its first occurrence, from (0, 0); each value
    // examined and then the result are written to the log.
    static std::pair<int, int> MaxDmgAndIndex(const std::vector<int>& list);
    // The field's depth for the best column's strength `hp`: a draw from (0.3 hp, 0.5 hp), within 3..60.
    int FieldDepth(int hp);
    // One column: `verticalCount` cells of level 1 or gift-box cells (999), then hp - verticalCount
    // increments (one less for the pass column, and -1..+1 for the others, when the stage is above 5
    // and the column is deeper in strength than in rows) on random block cells below `blockMaxLv`;
    // increments no cell can take are dropped.
    std::vector<int> SetBlockListLv(int verticalCount, int hp, int blockMaxLv, bool isPass);
    // The gate template for a kind draw from (0, 15): 0 "Panta", 1 "Size", 2..3 "Triple", else
    // "FireRate".
    static const char* GateTemplate(int kind);
    // "GiftBoxBlock" (a block of level `lv`) under "@BlockParents" at `pos`, listed in _blockList.
    void InstantiateGiftBox(glm::vec3 pos);
    void InstantiateBlock(glm::vec3 pos, int lv);

    // --- shot ----------------------------------------------------------------------------------------
    // Starts the shot: false (nothing changes) while a shot runs, and false with RewardMoney set to 0
    // when the board is empty; otherwise every board bullet flies, the camera follows, the field is
    // generated, IsShot is set and IsEnd cleared.
    bool Shot();
    // Removes one object of the field: taken out of _blockList and released, with "Block" at 0.2;
    // an object the list does not hold is left alone.
    void DestoryBlock(eng::GameObject* block);
    // Hands a captured gun to the runner: its child, moving to the next slot of _gunPos over 1 s, firing
    // "R" + `bulletname`, appended to GunHeadList.
    void AddGunHead(eng::GameObject* gunhead, const std::string& bulletname);

    // --- stage end, reset, rewards ----------------------------------------------------------------------
    // The stage's end, once per stage (IsEnd guards it): the run's interval back to 0.5, the end panel,
    // the stage-clear report, the end sounds.
    void EndGame();
    // The start of the run: IsGunHeadRun, the run's touch area, an interstitial from stage 8 on.
    void ChangeRunningGame();
    // Whether the stage has ended and the next has not been readied: Ready and the end bonus act only then.
    bool CanReady() const;
    // The next stage: run flags off, field and guns removed, the board restored, maybe the gun-upgrade
    // offer, the stage money banked.
    void Reset();
    // Releases every field object (those gone or already back in their pool are skipped), empties the
    // list and draws a new sky.
    void ResetMap();
    // Releases every captured gun that is not already back in its pool, empties GunHeadList.
    void ResetGunHead();
    // ResetBullet (with the gift boxes, above) restores the board.
    // Makes "Sky0".."Sky6", drawn at random, the scene's skybox.
    void ChangeBackgroundColor();
    // Reward callbacks of the screen's rewarded buttons. The end bonus acts only on an ended stage not
    // yet readied; the unlock reward only records its bullet on its tile during a shot.
    void GetEndRVReward();
    void UnLockReward();
    void GunLvUpgrade();
    // The analytics event "RV" with "RV_Type" = value.
    void SendRVEvent(const std::string& value);

    // --- the run -------------------------------------------------------------------------------------
    // One volley from every captured gun, in capture order (the count read again before each gun).
    void GunheadShot();
    // Changes the volley interval by rate x -0.002 seconds, kept within 0.05..0.5.
    void SetFireRateInaterval(int rate);

    // --- tables --------------------------------------------------------------------------------------
    // Purchases needed at bought level i before it rises (entry 0 unused).
    static constexpr std::array<int, 17> kBulletStackMax{
        0, 52, 92, 161, 281, 355, 492, 862, 1508, 2866, 4529, 8746, 15233, 27589, 51021, 99859, 189029};
    // Price of a bullet at bought level i (only 1..16 reachable).
    static constexpr std::array<int, 20> kBulletPriceList{0,   100, 200, 250, 310, 370, 420, 490, 540, 590,
                                                          630, 680, 720, 750, 800, 820, 860, 900, 940, 990};

    // --- state ---------------------------------------------------------------------------------------
    // The game screen, registered by the screen while it is created.
    eng::Ref<UI_GameScene> ui_GameScene;
    // Extra tile rows, 0..3; the board has _gridlv + 2 rows.
    int _gridlv = 0;
    // The bought level, 1..16.
    int BulletDefaultLv = 0;
    // Price of one bought bullet.
    int BulletPrice = 0;
    int Money = 0;
    // Money earned in the current stage.
    int RewardMoney = 0;
    // Gift-box blocks broken in the current stage.
    int GiftBoxCount = 0;
    // The highest bullet level ever made, 1..34.
    int CurBulletMaxLv = 0;
    // Shots fired so far.
    int Stage = 0;
    // A shot is under way: board touches, the buy button and gift boxes are ignored.
    bool IsShot = false;
    // The current quest's goal is met.
    bool IsQuestClear = false;
    // The stage has ended.
    bool IsEnd = false;
    eng::Ref<eng::GameObject> TileParents;
    eng::Ref<eng::GameObject> BulletParents;
    eng::Ref<eng::GameObject> BlockParents;
    std::vector<eng::Ref<Tile>> TileList;
    // The bullets on the board; during a shot, the flying ones.
    std::vector<eng::Ref<Bullet>> BulletList;
    eng::Ref<eng::GameObject> Player;
    // Every object field generation made for the current stage.
    std::vector<eng::Ref<eng::GameObject>> _blockList;
    // Merge-partner markers shown while a bullet is held.
    std::vector<eng::Ref<eng::GameObject>> _readyParticleList;
    // Guns captured in the current stage, in capture order.
    std::vector<eng::Ref<Gun>> GunHeadList;
    // The sale area, shown only while a bullet is held.
    eng::Ref<eng::GameObject> _trash;
    // The board's background, showing "GridLv<_gridlv>".
    eng::Ref<eng::SpriteRenderer> _girdImg;
    // Purchases made at the current bought level.
    int _curBulletStack = 0;
    // Block levels of the current field, one list per board column.
    std::vector<std::vector<int>> _lvListParents;
    std::vector<int> _lvList0, _lvList1, _lvList2, _lvList3, _lvList4;
    // Where captured guns sit on the runner, by capture order.
    std::array<glm::vec3, 5> _gunPos;
    bool IsGunHeadRun = false;
    float FireRateInterval = 0;
    bool IsTriple = false;
    bool IsPanta = false;
    bool IsSize = false;
    int GunLv = 0;
    eng::Ref<eng::GameObject> AdvertyObject;

private:
    // Generates the field for the shot.
    void MapSetting();
    // Instances `name` (under "@BlockParents" when `underBlocks`) at `pos` and lists it in _blockList;
    // none when the template is missing (the resource manager logs it).
    eng::GameObject* PlaceFieldObject(const std::string& name, glm::vec3 pos, bool underBlocks);
    // Fills the pools of the flight's effects with as many idle instances as this field's blocks, gift
    // boxes and bullets can want, so the hits take them without making any.
    void WarmFieldPools();

    // Reads the saved progress into the fields, correcting values the game cannot use.
    void LoadProgress();
    // The saved board record with unusable entries counted as empty (one log line for the key).
    std::vector<TileRecord> LoadBoardRecord() const;
    // Makes one "Tile" at (x, 1, z) and appends it to TileList.
    void MakeTile(int x, int z);
    // Shows "GridLv<_gridlv>" on the board's background.
    void SetGridSprite();
    // Refreshes the purchase bar with the current count and step.
    void RefreshStackFill();
};

// The saved board record's entries as JSON objects {"isBullet": ..., "BulletLv": ...}.
void to_json(nlohmann::json& j, const TileRecord& r);
void from_json(const nlohmann::json& j, TileRecord& r);
