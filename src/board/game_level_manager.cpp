/*
 * Runs one board from the deal to its win or loss, keeping two pictures of it in step: rules_,
 * which tracks tiles by index, and the scene nodes in tiles_ and slots_, reached by the same
 * index. Start reads the floor grids into places, deals a kind to each and clones the tiles; a tap
 * or a hint then flies a tile into the tray, and its landing clears a triple or starts a loss
 * check. The rules change at once while the checks follow in delayed routines, so the ones that
 * decide a win, a loss or a hint's next take test the state again after waiting.
 */
#include "board/game_level_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/item_tile.h"
#include "board/item_tile_check_collision.h"
#include "board/item_tile_slot.h"
#include "rules/board_deal.h"
#include "data/config.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/particle_burst.h"
#include "engine/random.h"
#include "rules/split_mix.h"
#include "engine/sprite_renderer.h"
#include "engine/work_clock.h"

using engine::Vec3;

namespace {
constexpr const char* kTag = "Board";

std::string KindName(ITEM_TYPE kind) { return "ITEM_" + std::to_string(int(kind)); }

// The game's random source as the rules draw from it: shuffles and revives draw the numbers
// they always drew.
int GameDraw(int lo, int hi) { return engine::random::Range(lo, hi); }
}  // namespace

// ------------------------------------------------------------------ engine

const ItemData* GameLevelManager::ItemDataOf(ITEM_TYPE kind) {
    // Built on the first call and kept until the program ends, so tiles may hold the returned
    // pointers without owning them. Kind n sits at index n - 1: kind 1 at 0, kind 2 at 1.
    static const std::array<ItemData, ITEM_TYPE_COUNT> kinds = [] {
        std::array<ItemData, ITEM_TYPE_COUNT> a{};
        for (int i = 0; i < ITEM_TYPE_COUNT; ++i) a[size_t(i)].itemType = ITEM_TYPE(i + 1);
        return a;
    }();
    const int n = int(kind);
    // Tested before the lookup; a number outside the known kinds gives null, which callers have to
    // expect.
    if (n < ITEM_TYPE_MIN || n > ITEM_TYPE_MAX) return nullptr;
    return &kinds[size_t(n - 1)];
}

// The host and the play state are kept as bare pointers. ownerLife is what tells the board that
// they are gone, so it must belong to whatever owns both.
void GameLevelManager::SetHost(BoardHost& boardHost, PlayState& playState, engine::TargetRef ownerLife) {
    host_ = &boardHost;
    play_ = &playState;
    ownerLife_ = std::move(ownerLife);
}

// An ownerLife without an id counts as not gone: an owner that hands over no life mark has to
// outlive the board itself.
bool GameLevelManager::OwnerGone() const { return ownerLife_.id != nullptr && !ownerLife_.IsAlive(); }

// Routines can wake after the game screen is destroyed. Their calls then go to the host that does
// nothing instead of through a dangling pointer.
BoardHost* GameLevelManager::Host() const { return OwnerGone() ? &NullBoardHost() : host_; }

// The board's own play state stands in when none was handed over or its owner is gone, so callers
// get a usable reference without testing.
PlayState& GameLevelManager::Play() const { return play_ && !OwnerGone() ? *play_ : ownPlay_; }

// ------------------------------------------------------------------ what the tiles report

void GameLevelManager::OnTileTapped(ItemTile& tile) {
    if (!PlayOn() || tile.itemTileState != ITEMTILE_STATE::FLOOR) return;
    // The level-1 lesson: while due only its tiles are taken, each one moving the hand on.
    if (Host()->LessonDue(1)) {
        if (!tile.isTileTutorial) return;
        SetNextTut1(&tile);
    } else if (tile.isTileTutorial) {
        SetNextTut1(&tile);
    }
    if (Play().BoosterLessonShowing()) return;
    if (!TrayHasRoom()) {
        engine::log::Info(kTag, "Chua the chuyen xuong slot");
        return;
    }
    Host()->HideTut_HandGuide();
    Host()->PlaySound_BlockClick();
    // The checker goes off before the tile is moved under a slot node; OnTileOnFloor switches it
    // on again when the tile is back on a floor.
    SwitchCoverChecker(tile, false);
    tile.LeaveFloorForTray();
    FlyIntoTray(&tile);
}

void GameLevelManager::SwitchCoverChecker(ItemTile& tile, bool on) {
    ItemTileCheckCollision* checker = tile.itemTileCheckCollision;
    if (!checker) return;
    // Back on the board the count starts again from the tiles that lie on it now.
    if (on) checker->ResetCollisionCount();
    checker->SetCheckerOn(on);
}

void GameLevelManager::OnTileOnFloor(ItemTile& tile) { SwitchCoverChecker(tile, true); }

// Ends as a tap does but makes none of a tap's tests, so whoever sends the tile off must have
// checked that the tray has room.
void GameLevelManager::OnTileLeftFloor(ItemTile& tile) {
    SwitchCoverChecker(tile, false);
    FlyIntoTray(&tile);
}

// One tile on top is enough to block. A tile without a checker counts as uncovered.
bool GameLevelManager::TileUnderAnother(const ItemTile& tile) const {
    return tile.itemTileCheckCollision && tile.itemTileCheckCollision->countCollision >= 1;
}

void GameLevelManager::OnTileSwung(ItemTile&) { Host()->PlaySound_Wind(); }

void GameLevelManager::OnTileLanded(ItemTile& tile) {
    Host()->PlaySound_BlockMoveFinish();
    SetMoveItemSlot_Finished(&tile);
}

// Follows the conditions of OnTileTapped except for room in the tray, so a tile can still hover
// when the tray is full. A new condition for taps belongs here as well.
bool GameLevelManager::MayHover(const ItemTile& tile) const {
    if (!PlayOn() || tile.itemTileState != ITEMTILE_STATE::FLOOR) return false;
    if (!tile.isTileTutorial && Host()->LessonDue(1)) return false;
    return !Play().BoosterLessonShowing();
}

// Reads the sides InitListMoveType drew, one per floor; a floor outside that list enters from the
// top.
START_MOVE_TYPE GameLevelManager::EntranceSide(int floorIndex) const {
    const std::vector<START_MOVE_TYPE>& sides = Play().listStartMoveType;
    if (floorIndex >= 0 && size_t(floorIndex) < sides.size()) return sides[size_t(floorIndex)];
    return START_MOVE_TYPE::TOP;
}

void GameLevelManager::Start() {
    // The tray picture stays hidden until ShowSlotBG slides it in. During the first lesson it
    // moves to the lesson's layer, and SetNextTut1 or SkipTut1_TilesMissing moves it back.
    if (slotBG) {
        slotBG->SetActive(false);
        if (Host()->LessonDue(1))
            if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("TutUI");
    }
    // The sides are drawn before ReadDataTileMap because that call goes on to create the tiles,
    // and EntranceSide must have its answers by then.
    InitListMoveType();
    ReadDataTileMap();
    StartRoutine(ShowSlotBG());
}

// ------------------------------------------------------------------ reading and generation

void GameLevelManager::ReadDataTileMap() {
    listItemTileDatas.clear();
    // The number runs on across floors and starts at 1, so the first cell of floor 1 follows the
    // last of floor 0. The order of this walk (floor, then row, then column) fixes each place's
    // index in the list, which the deal and the rules use, so changing it changes what a seeded
    // deal produces.
    int32_t indexOnMap = 0;
    for (size_t f = 0; f < listTileMaps.size(); ++f) {
        const FloorGrid& g = listTileMaps[f];
        for (int32_t y = g.yMin; y < g.yMax; ++y)
            for (int32_t x = g.xMin; x < g.xMax; ++x)
                if (g.HasTile(x, y)) listItemTileDatas.emplace_back(int32_t(f), ++indexOnMap, CellPos{x, y});
    }
    if (Host()->IsPlayTest()) {
        int tallest = 0;
        // Measures the tallest column over all floors from its lowest to its highest used cell,
        // gaps included: cells at y = -4 and y = 4 alone give 4 - (-4) + 1 = 9, which is above the
        // limit of 8.
        for (const FloorGrid& g : listTileMaps)
            for (int32_t x = g.xMin; x < g.xMax; ++x) {
                // lo and hi mean something only once any is set; an empty column is left out of
                // the maximum.
                int lo = 0, hi = -1;
                bool any = false;
                for (int32_t y = g.yMin; y < g.yMax; ++y)
                    if (g.HasTile(x, y)) {
                        if (!any) lo = y;
                        hi = y;
                        any = true;
                    }
                if (any) tallest = std::max(tallest, hi - lo + 1);
            }
        if (tallest > 8) {
            GetNode()->SetLocalScale({1, 1, 1});
            GetNode()->SetLocalPosition({0, -0.5f, 0});
            // The tray row's scale is worked out from the board's scale, so it has to be set again
            // after the board's scale changes.
            InitSlotPosition({posSlotBG.x, posSlotBG.y, 0});
        }
    }
    if (tileMapGroup) tileMapGroup->SetActive(false);
    GenerateItemData();
}

void GameLevelManager::GenerateItemData() {
    const int n = int(listItemTileDatas.size());
    engine::log::Info(kTag, "GenerateItemDataGenerateItemData:{}", n);
    // n counts the places of the map alone. The lesson's triple on level 1 adds three more, which
    // keeps the total divisible by three: 36 places become 39.
    const bool triples = rules::PlacesClearInTriples(n);
    if (!triples || listItemDataOnMaps.empty()) {
        loadError = !triples ? "Số phần tử phải là x3: " + std::to_string(n)
                             : "the level lists no item kind (" + std::to_string(n) + " places)";
        engine::log::Err(kTag, "{}", loadError);
        // Leaves before rules_ is filled and before the start-of-play routine is launched. The
        // host hears of the failure through OnBoardLoadFailed, and with no rules the tray reports
        // no room and Undo and the hint report unavailable.
        loadFailed = true;
        Host()->OnBoardLoadFailed(loadError);
        return;
    }
    // The deal, checked for a win when fair deals are on. Level 1 always gets the tutorial triple on
    // floor 1, whether or not the tutorial is due; it takes part in the check.
    const bool firstLevel = Host()->Level() == 1;
    // Works on a copy, so that listItemTileDatas keeps its n entries until the deal has succeeded
    // in giving out kinds.
    std::vector<ItemTileData> places = listItemTileDatas;
    if (firstLevel) {
        // These three go at the very end of the list, and FloorGenerateItemTileDatas relies on
        // that to recognise them. Their map numbers are 100, 101 and 102.
        static constexpr CellPos kCells[3] = {{0, 0}, {-1, 0}, {-2, 0}};
        for (int i = 0; i < 3; ++i) places.emplace_back(1, 100 + i, kCells[i]);
    }
    // Floors can be shifted against each other, so the layout needs their offsets as well as the
    // cells. A missing floor adds a zero offset rather than being skipped, which keeps the
    // offset's index equal to the floor's index.
    std::vector<engine::Vec2> offsets;
    for (const engine::Node* f : listFloors) {
        const Vec3 p = f ? f->LocalPosition() : Vec3{};
        offsets.push_back({p.x, p.y});
    }
    std::vector<ITEM_TYPE> kinds;
    for (const ItemData* d : listItemDataOnMaps) kinds.push_back(d->itemType);
    rules::FairDealOptions options;
    options.fair = Config::FAIR_DEALS;
    options.clock = engine::work_clock::Seconds;
    // A board far larger than any level is not checked: the first deal stands.
    if (options.fair && places.size() > size_t(rules::FAIR_DEAL_MAX_TILES)) {
        engine::log::Err(kTag, "fair deal: {} tiles, more than the check takes ({}); the first deal stands", places.size(),
                         rules::FAIR_DEAL_MAX_TILES);
        options.fair = false;
    }
    // From here on index i means the same tile in places, in the layout, in rules_, and in tiles_
    // and slots_.
    layout_ = std::make_shared<const rules::BoardLayout>(rules::MakeBoardLayout(places, offsets));
    // A deal with its own seed (the daily puzzle) draws from it alone, the same on every device.
    const std::optional<uint64_t> dealSeed = Host()->DealSeed();
    // The draw function holds a reference to this local generator, so it must not be kept beyond
    // this function. Without a seed the generator is built from 0 but not drawn from.
    rules::SplitMix64 own(dealSeed.value_or(0));
    const rules::RangeDraw draw = dealSeed ? rules::RangeDraw([&own](int lo, int hi) { return own.Range(lo, hi); })
                                           : rules::RangeDraw(GameDraw);
    const rules::FairDealResult deal = rules::DealFair(*layout_, kinds, n, firstLevel, draw, options);
    // A win found on the first deal logs nothing; a later one, a board built to have a win and a
    // failed search each get their own line.
    if (deal.checked && deal.winFound && deal.deals > 1)
        engine::log::Info(kTag, "fair deal: dealt {} times; deal {} has a win", deal.deals, deal.deals);
    if (deal.built)
        engine::log::Err(kTag, "fair deal: no win found in {} deals of {} tiles within {:.0f} ms; dealt a board built to have a win",
                         deal.deals, places.size(), 1000 * options.budgetSeconds);
    else if (deal.checked && !deal.winFound)
        engine::log::Err(kTag, "fair deal: no win found in {} deals of {} tiles; kept the last one", deal.deals, places.size());
    // The deal answers with positions in listItemDataOnMaps, not with kinds: a kindIndex of 2
    // means the third kind the level lists.
    for (size_t i = 0; i < listItemTileDatas.size(); ++i) listItemTileDatas[i].itemData = listItemDataOnMaps[size_t(deal.kindIndex[i])];
    if (firstLevel) {
        // Only now do the lesson's three places join the real list, after the n places of the map,
        // so their indexes match the ones the deal used.
        for (size_t i = listItemTileDatas.size(); i < places.size(); ++i) {
            places[i].itemData = listItemDataOnMaps[size_t(deal.kindIndex[i])];
            listItemTileDatas.push_back(places[i]);
        }
        listItemTileTutorials.clear();
    }
    std::vector<ITEM_TYPE> dealt;
    dealt.reserve(listItemTileDatas.size());
    // A place without item data still gets an entry, because a shorter list would shift the kinds
    // of the places after it.
    for (const ItemTileData& d : listItemTileDatas) dealt.push_back(d.itemData ? d.itemData->itemType : ITEM_1);
    rules_.emplace(*layout_, std::move(dealt));
    cover_.emplace(*layout_, false);
    FloorGenerateItemTileDatas();
}

void GameLevelManager::FloorGenerateItemTileDatas() {
    engine::log::Info(kTag, "FloorGenerateItemTileDatasFloorGenerateItemTileDatas");
    const int m = int(listItemTileDatas.size());
    const bool tutorial = Host()->LessonDue(1);
    if (!itemTileTemplate) {
        engine::log::Err(kTag, "the board has no tile template; no tile is created");
        return;
    }
    // Both lists get their full size with empty references first, so a skipped place leaves a hole
    // and the later indexes still match the rules.
    tiles_.assign(size_t(m), {});
    slots_.assign(size_t(m), {});
    for (int i = 0; i < m; ++i) {
        const ItemTileData& d = listItemTileDatas[size_t(i)];
        if (d.floorIndex < 0 || size_t(d.floorIndex) >= listFloors.size() || !listFloors[size_t(d.floorIndex)]) {
            engine::log::Err(kTag, "place {} lies on floor {}, which the board does not have; skipped", i, d.floorIndex);
            // The place has to leave the rules too, or they would go on counting a tile that has
            // no node and cannot be tapped.
            if (rules_) rules_->RemoveFromPlay(i);
            continue;
        }
        engine::Node* node = itemTileTemplate->Clone(listFloors[size_t(d.floorIndex)]);
        node->SetName(std::to_string(i));
        node->SetActive(true);
        auto* tile = node->GetComponent<ItemTile>();
        // The board is handed over before InitTile, so a tile that asks it something while being
        // set up, such as its entrance side, gets an answer.
        tile->SetBoard(*this, AsTarget());
        tiles_[size_t(i)] = tile;
        tile->InitTile(i, d.indexOnMap, d.floorIndex, d.posTile, d.itemData);
        StartRoutine(PlaySound_MoveBoardStart(d.floorIndex));
        // On level 1 the last three places are the lesson's: with 39 places, those at 36, 37 and
        // 38. One of them skipped above leaves fewer than three in the list, which the test after
        // the loop catches.
        if (tutorial && i >= m - 3) {
            listItemTileTutorials.push_back(tile);
            tile->SetItemTileTut();
        }
    }
    if (tutorial && listItemTileTutorials.size() != 3) SkipTut1_TilesMissing();
    StartRoutine(SetStartLevelGaME());
}

// ------------------------------------------------------------------ entrance and tutorial

void GameLevelManager::InitListMoveType() {
    // Puts the four sides in random order and hands them to the floors in turn, so no side repeats
    // within the first four floors. With six floors, floors 4 and 5 reuse the sides of floors 0
    // and 1.
    std::vector<START_MOVE_TYPE>& sides = Play().listStartMoveType;
    sides.clear();
    std::vector<START_MOVE_TYPE> left{START_MOVE_TYPE::TOP, START_MOVE_TYPE::BOTTOM, START_MOVE_TYPE::RIGHT,
                                      START_MOVE_TYPE::LEFT};
    std::vector<START_MOVE_TYPE> order;
    for (int i = 0; i < 4; ++i) {
        // The drawn side is erased from left, so the range shrinks from four choices to one and
        // each side is drawn exactly once.
        const int r = engine::random::Range(0, int(left.size()));
        order.push_back(left[size_t(r)]);
        left.erase(left.begin() + r);
    }
    for (size_t f = 0; f < listFloors.size(); ++f) sides.push_back(order[f % 4]);
}

// Each tile starts this routine, yet a floor sounds once: the first to wake raises
// _indexMoveBoardStart to its floor, and the others of that floor find it no longer lower. Floor 0
// waits 0.18 s, floor 1 0.38 s and floor 2 0.58 s.
engine::Routine GameLevelManager::PlaySound_MoveBoardStart(int floorIndex) {
    co_await engine::WaitSeconds{0.18f + 0.2f * float(floorIndex)};
    if (_indexMoveBoardStart < floorIndex) {
        _indexMoveBoardStart = floorIndex;
        engine::log::Info(kTag, "PlaySound_MoveBoardStartPlaySound_MoveBoardStartPlaySound_MoveBoardStartPlaySound_"
                                "MoveBoardStart");
        Host()->PlaySound_ShowBoard();
    }
}

engine::Routine GameLevelManager::SetStartLevelGaME() {
    // The wait grows with the number of floors: five floors give 1.05 + 5 * 0.04 = 1.25 s before
    // play is switched on.
    co_await engine::WaitSeconds{1.05f + 0.04f * float(listFloors.size())};
    Host()->SetStartPlayingGame();
}

void GameLevelManager::ShowTut1_HandGuild() {
    engine::log::Info(kTag, "ShowTut1_HandGuildShowTut1_HandGuild");
    if (listItemTileTutorials.empty()) return;
    // The hand is made on the first call and kept in handGuild; later calls only move it to the
    // next tile.
    engine::Node* hand = handGuild.Get();
    if (!hand) {
        hand = GetNode()->AddChild("handGuild");
        auto* sprite = hand->AddComponent<engine::SpriteRenderer>("HandGuide");
        sprite->SetSortingLayer("TutMove");
        sprite->SetSortingOrder(1000);
        // The hand keeps its size on a board drawn larger than 1, and taps in place.
        const float boardScale = GetNode()->LocalScale().x;
        // On a board scaled to 1.25 the hand gets 0.8, and 1.25 * 0.8 = 1 keeps its size. On a
        // board at or below 1 it shrinks along with the board.
        const float s = boardScale > 1.0f ? 1.0f / boardScale : 1.0f;
        hand->SetLocalScale({s, s, 1});
        // The pulse aims at 0.9 of the corrected scale, not at 0.9 itself, and swings back and
        // forth without end until the hand is destroyed.
        engine::DOScale(hand, 0.9f * s, 0.4f).SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
        handGuild = hand;
    }
    // The front of the list is the next tile to take. SetNextTut1 erases taken tiles, so the hand
    // moves on by itself.
    const Vec3 p = listItemTileTutorials.front()->GetNode()->WorldPosition();
    hand->SetWorldPosition({p.x, p.y, 0});
}

void GameLevelManager::SkipTut1_TilesMissing() {
    // The lesson lets only its own tiles be taken; without all three the board would wait on a
    // tile that does not exist. The lesson is skipped (as if done) and the level plays normally.
    engine::log::Err(kTag, "level 1 has room for {} of the lesson's 3 tiles (its floor 1 is missing); the lesson is skipped",
                     listItemTileTutorials.size());
    // The flag has to go from the tiles that do exist, as OnTileTapped would otherwise still pass
    // them to SetNextTut1.
    for (ItemTile* t : listItemTileTutorials) {
        t->isTileTutorial = false;
        t->SetLayer_Floor();
    }
    listItemTileTutorials.clear();
    Host()->HideTut1();
    if (slotBG)
        if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("Default");
}

void GameLevelManager::SetNextTut1(ItemTile* itemTile) {
    // The lesson's tiles may be taken in any order. A tile that is not in the list changes nothing
    // here, but the steps below still run.
    std::erase(listItemTileTutorials, itemTile);
    if (!listItemTileTutorials.empty()) {
        ShowTut1_HandGuild();
        return;
    }
    // Reached when no lesson tile is left: the hand goes, the host hides the lesson and the tray
    // picture returns to its normal layer.
    if (engine::Node* hand = handGuild.Get()) hand->Destroy();
    handGuild.Reset();
    Host()->HideTut1();
    if (slotBG)
        if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("Default");
}

// ------------------------------------------------------------------ tray

void GameLevelManager::InitSlotPosition(Vec3 pos) {
    // Stored even when there is no tray row, because TrayTopWorldY falls back on it.
    posSlotBG = pos;
    engine::Node* row = slotBG ? slotBG->Parent() : nullptr;
    if (!row) return;
    // The board may be drawn at any scale to fit its band; the tray keeps its own world size.
    const float boardScale = GetNode()->LocalScale().x;
    // Dividing by the board's scale cancels it out: with trayScale 1 on a board at 0.8 the row
    // gets 1.25, and 0.8 * 1.25 = 1. A board scale of zero or less cannot be divided by and leaves
    // the row at 1.
    const float rowScale = boardScale > 0 ? trayScale / boardScale : 1.0f;
    row->SetLocalScale({rowScale, rowScale, 1});
    row->SetWorldPosition({0, pos.y, 0});
    const Vec3 w = row->WorldPosition();
    engine::log::Info(kTag, "InitSlotPosition: ({}, {}, {}) -> tray row ({}, {}, {})", pos.x, pos.y, pos.z, w.x, w.y, w.z);
}

float GameLevelManager::TrayTopWorldY() const {
    const engine::Node* row = slotBG ? slotBG->Parent() : nullptr;
    if (!row) return posSlotBG.y;
    const auto* picture = slotBG->GetComponent<engine::SpriteRenderer>();
    const float half = picture ? 0.5f * picture->DrawSize().y : 0.0f;
    return row->WorldPosition().y + half * trayScale;
}

engine::Routine GameLevelManager::ShowSlotBG() {
    if (!slotBG) co_return;
    Vec3 p = slotBG->LocalPosition();
    // Parked five units below its place while still hidden, then shown after half a second and
    // slid up to 0.
    slotBG->SetLocalPosition({p.x, -5, p.z});
    co_await engine::WaitSeconds{0.5f};
    if (!slotBG) co_return;
    slotBG->SetActive(true);
    engine::DOLocalMoveY(slotBG, 0, 0.5f).SetEase(engine::Ease::OutQuart);
}

bool GameLevelManager::TrayHasRoom() const { return rules_ && rules_->IsItemTileMoveToSlot(); }

// Gives null for an index out of range and for a place whose tile was skipped or cleared, so
// callers test the result.
ItemTile* GameLevelManager::TileAt(int t) const {
    return t >= 0 && size_t(t) < tiles_.size() ? tiles_[size_t(t)].Get() : nullptr;
}

ItemTileSlot* GameLevelManager::SlotOf(int t) const {
    return t >= 0 && size_t(t) < slots_.size() ? slots_[size_t(t)].Get() : nullptr;
}

// The order is that of the rules' tray list, left to right, which ResetAllSlotPositions turns into
// positions. A tile in flight is included, because the rules add it before it lands.
std::vector<ItemTileSlot*> GameLevelManager::TraySlots() const {
    std::vector<ItemTileSlot*> out;
    if (rules_)
        for (int t : rules_->listItemSlots())
            if (ItemTileSlot* s = SlotOf(t)) out.push_back(s);
    return out;
}

std::vector<ItemTileSlot*> GameLevelManager::UndoSlots() const {
    std::vector<ItemTileSlot*> out;
    if (rules_)
        for (int t : rules_->listCheckUndo_ItemTileSlots())
            if (ItemTileSlot* s = SlotOf(t)) out.push_back(s);
    return out;
}

// The kind is changed in the rules and on the tile together; with only one of them changed, the
// picture would no longer agree with what clears as a triple.
void GameLevelManager::DealKind(ItemTile* tile, ITEM_TYPE kind) {
    if (!tile || !rules_ || tile->indexShowTile < 0 || tile->indexShowTile >= rules_->Count()) return;
    rules_->SetKind(tile->indexShowTile, kind);
    tile->itemData = ItemDataOf(kind);
    tile->SetItemTile_Shuffle_ChangeItemData();
}

void GameLevelManager::FlyIntoTray(ItemTile* itemTile) {
    if (rules_ && itemTileSlotTemplate && slotParentTranform) {
        const int t = itemTile->indexShowTile;
        // The rules choose the place in the tray first, and the nodes follow. A negative answer
        // means the tile was not taken in, and then no slot is built.
        const int i = rules_->AddItemSlot(t);
        if (i >= 0) {
            engine::Node* slotNode = itemTileSlotTemplate->Clone(slotParentTranform);
            slotNode->SetActive(true);
            slotNode->SetLocalPosition(ItemTileSlot::SlotLocalPosition(i));
            auto* slot = slotNode->GetComponent<ItemTileSlot>();
            // Keeping the world position lets the tile start its flight from where it lies on the
            // board instead of jumping to the slot.
            itemTile->GetNode()->SetParent(slotNode, true);
            slot->itemTile = itemTile;
            slots_[size_t(t)] = slot;
            itemTile->SetMoveToSlot(i);
            // The new tile may have been put between others, so the slots are lined up again by
            // their place in the list.
            StartRoutine(SetListItemSlot_ResetPosition_Now());
        }
    }
    if (Host()->LessonDue(2)) Host()->ShowTut2();
}

void GameLevelManager::SetMoveItemSlot_Finished(ItemTile* itemTile) {
    // Counted before anything else, so that loss checks started by earlier landings find
    // themselves outdated.
    ++landingCount_;
    int cleared[MATCH_COUNT];
    // Land fills cleared with the three tile indexes only when it returns MATCH_COUNT; in the
    // other case the array must not be read.
    if (!rules_ || rules_->Land(itemTile->indexShowTile, cleared) != MATCH_COUNT) {
        const size_t inTray = rules_ ? rules_->listItemSlots().size() : 0;
        // A voice line from 3 to 5 comments on a tray that holds four or six tiles after a landing
        // without a triple.
        if (inTray == 4 || inTray == 6) Host()->PlaySound_Voice(engine::random::Range(3, 6));
        StartRoutine(CheckGameOver_IEnumerator());
        return;
    }
    if (_countWinVoice % 3 == 0) {
        _countWinVoice = 0;
        Host()->PlaySound_Voice(engine::random::Range(1, 3));
    }
    ++_countWinVoice;
    // The middle slot's position is read before the loop below drops the references to the cleared
    // slots.
    ItemTileSlot* middle = SlotOf(cleared[1]);
    if (middle) PlayClearBurst(middle->GetNode()->WorldPosition());
    for (int t : cleared) {
        // The board lets go of the three at once, while their slot nodes are left to finish the
        // match on their own. From then on TileAt and SlotOf give null for these indexes.
        if (ItemTileSlot* s = SlotOf(t)) s->SetItemSlot_Match3();
        slots_[size_t(t)].Reset();
        tiles_[size_t(t)].Reset();
    }
    // The remaining slots close up after 0.3 s, and the win check runs beside that with its own
    // wait.
    StartRoutine(SetListItemSlot_ResetPosition());
    StartRoutine(CheckGameWin());
    Host()->PlaySound_FreeBlock();
    Host()->AddScore();
}

namespace {
// Holds a weak reference because the node may have been destroyed by something else during the
// wait.
engine::Routine DestroyAfter(engine::WeakRef<engine::Node> node, float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::Node* n = node.Get()) n->Destroy();
}
}  // namespace

void GameLevelManager::PlayClearBurst(Vec3 worldPosition) {
    engine::Node* row = slotBG ? slotBG->Parent() : GetNode();
    engine::Node* n = row->AddChild("clearBurst");
    // Kept inactive while it is set up, so the burst begins with its settings and position
    // complete.
    n->SetActive(false);
    auto* burst = n->AddComponent<engine::ParticleBurst>();
    burst->SetTexture("UI/Common/sparkle");
    burst->SetSortingLayer("Move");
    burst->SetSortingOrder(1000);
    burst->count = 22;
    burst->lifetimeMin = 0.35f, burst->lifetimeMax = 0.6f;
    burst->speedMin = 3.0f, burst->speedMax = 6.5f;
    burst->startSizeMin = 0.45f, burst->startSizeMax = 0.8f;
    burst->endSizeFactor = 0.25f;
    burst->gravity = {0, -5.0f};
    burst->angularSpeedMax = 360.0f;
    burst->colorA = engine::Color{1.0f, 0.8f, 0.25f, 1};
    burst->colorB = engine::Color{1.0f, 1.0f, 1.0f, 1};
    // The seed moves on by one with each burst, so successive bursts differ while the same
    // sequence can be repeated.
    burst->SetSeed(0x5EEDB0A5ull + uint64_t(countClearBursts++));
    n->SetWorldPosition({worldPosition.x, worldPosition.y, 0});
    n->SetActive(true);
    StartRoutine(DestroyAfter(engine::WeakRef<engine::Node>(n), CLEAR_BURST_SECONDS));
}

void GameLevelManager::ResetAllSlotPositions() {
    const std::vector<ItemTileSlot*> tray = TraySlots();
    // Position k goes to the k-th tile of the tray, which closes the gaps after a clear or an undo
    // and makes room after an insertion.
    for (size_t k = 0; k < tray.size(); ++k) tray[k]->ResetPosSlot(int(k));
}

// Waits longer than the _Now form, which gives the cleared triple time to go before its neighbours
// move in.
engine::Routine GameLevelManager::SetListItemSlot_ResetPosition() {
    co_await engine::WaitSeconds{0.3f};
    ResetAllSlotPositions();
}

engine::Routine GameLevelManager::SetListItemSlot_ResetPosition_Now() {
    co_await engine::WaitSeconds{0.01f};
    ResetAllSlotPositions();
}

engine::Routine GameLevelManager::CheckGameOver_IEnumerator() {
    // Remembers which landing started this check. If landing 5 starts one and landing 6 follows
    // 0.3 s later, the first check wakes to find 6 instead of 5 and stops, and the second one
    // decides.
    const uint64_t landing = landingCount_;
    // The warning sound comes as soon as the tray is full, a second before the loss itself can be
    // declared.
    if (rules_ && int(rules_->listItemSlots().size()) == SLOT_COUNT) Host()->PlaySound_NoMoreMove();
    co_await engine::WaitSeconds{1.0f};
    // Only the check of the last landing decides, a second after it: a tile still flying into
    // the tray, or one that landed since, runs its own check, and the level must not end
    // before the last tile is down.
    if (landing != landingCount_ || IsTileFlyingToTray() || !rules_) co_return;
    // Asking for PLAYING keeps a board that has already been won or lost from ending a second
    // time.
    if (rules_->Result() == rules::BoardResult::PLAYING && rules_->CheckGameOver()) SetGameOver();
}

// Needs both sources: the rules list a tile in the tray from the moment it is taken, and only the
// tile's own state shows that it is still on its way.
bool GameLevelManager::IsTileFlyingToTray() const {
    if (!rules_) return false;
    for (int t : rules_->listItemSlots())
        if (const ItemTile* tile = TileAt(t); tile && tile->itemTileState == ITEMTILE_STATE::MOVE_TO_SLOT) return true;
    return false;
}

void GameLevelManager::SetGameOver() {
    // The result is stored before the host hears of it, so anything the host asks of the board in
    // reply already sees the game as over.
    rules_->SetResult(rules::BoardResult::LOSE);
    Host()->SetGameLose();
}

engine::Routine GameLevelManager::CheckGameWin() {
    // Taken before the wait so that the clearing sound plays at once, while the win itself is
    // reported half a second later.
    const bool finished = rules_ && rules_->CheckGameFinished();
    if (finished) Host()->PlaySound_Clear();
    co_await engine::WaitSeconds{0.5f};
    // An Undo in the half second may have put a tile back on a floor: that board is not won
    // (the next clear checks again).
    if (finished && rules_->CheckGameFinished() && rules_->Result() == rules::BoardResult::PLAYING) SetGameWin();
}

void GameLevelManager::SetGameWin() {
    // As with a loss, the result is set first; a second win check that wakes later then finds the
    // board no longer PLAYING.
    rules_->SetResult(rules::BoardResult::WIN);
    Host()->SetGameWin();
}

// ------------------------------------------------------------------ boosters

bool GameLevelManager::UndoAvailable() const { return rules_ && rules_->CheckUndoAvaiable(); }

// Takes a tile out of its tray slot in the scene after the rules have already put it back. t must
// be a valid tile index, because slots_ is written without a range test.
void GameLevelManager::ReturnSlotTileToFloor(int t, bool animate) {
    ItemTileSlot* slot = SlotOf(t);
    slots_[size_t(t)].Reset();
    if (!slot) return;
    if (ItemTile* tile = slot->itemTile) {
        const int f = tile->floorIndex;
        if (f >= 0 && size_t(f) < listFloors.size() && listFloors[size_t(f)]) {
            // The tile must leave the slot node before that node is destroyed below, or it would
            // be destroyed with it. Its world position is kept, so an animated return starts from
            // the tray.
            tile->GetNode()->SetParent(listFloors[size_t(f)], true);
            tile->GetNode()->SetAsLastSibling();
        }
        if (animate)
            tile->SetItemTile_Undo();
        else
            tile->SetItemTile_Undo_Now();
    }
    // The link is cut first, so the slot no longer points at a tile that now belongs to a floor.
    slot->itemTile = nullptr;
    slot->GetNode()->Destroy();
}

void GameLevelManager::UndoLastTake() {
    if (!UndoAvailable()) return;
    // Read before SetUndo, which takes this entry off the history.
    const int t = rules_->listCheckUndo_ItemTileSlots().back();
    rules_->SetUndo();
    // Back on its floor in the rules at once: what it will cover is not to be tapped meanwhile.
    if (ItemTile* tile = TileAt(t); tile && tile->itemTileCheckCollision) tile->itemTileCheckCollision->ReturnsToFloor();
    ReturnSlotTileToFloor(t, true);
    StartRoutine(SetListItemSlot_ResetPosition_Now());
}

void GameLevelManager::UndoAllTakes() {
    if (!rules_) return;
    // A copy, because SetUndoAll changes the list it comes from.
    const std::vector<int> taken = rules_->listCheckUndo_ItemTileSlots();
    rules_->SetUndoAll();
    // Goes back from the newest take to the oldest: a history of 4, 9, 2 returns 2, then 9, then
    // 4. The test lowers i before the body runs, so the unsigned counter stops at 0 without
    // wrapping inside the loop.
    for (size_t i = taken.size(); i-- > 0;) ReturnSlotTileToFloor(taken[i], false);
}

// Reads the scene and not the rules: a tile in the tray hangs under its slot and is therefore left
// out. The order is floor by floor, then by child, and a node marked destroyed but still attached
// is passed over.
void GameLevelManager::FloorTiles(std::vector<ItemTile*>& out) const {
    out.clear();
    for (const engine::Node* f : listFloors) {
        if (!f) continue;
        for (size_t i = 0; i < f->ChildCount(); ++i) {
            engine::Node* n = f->Child(i);
            if (n->IsDestroyed()) continue;
            if (auto* t = n->GetComponent<ItemTile>()) out.push_back(t);
        }
    }
}

void GameLevelManager::ShuffleBoard() {
    if (!rules_) return;
    // The rules deal the new kinds first; the tiles below only turn to show the result.
    rules_->SetShuffle(GameDraw);
    // Every board tile turns, in board order, to the kind the rules dealt it.
    std::vector<int> board;
    rules_->CollectBoardTiles(board);
    for (int t : board)
        if (ItemTile* tile = TileAt(t)) tile->SetItemTile_Shuffle(ItemDataOf(rules_->Kind(t)));
}

// Picks the tiles a hint would take now and returns their indexes, without changing the board.
// HintTiles, HintAvailable and UseHint all ask here, so what is shown and what is taken follow the
// same rule.
std::vector<int> GameLevelManager::ChooseHint() const {
    if (!rules_) return {};
    engine::log::Info(kTag, "listSuggest_ItemTiles:{}", rules_->TilesOnFloors());
    // The hint takes what a tap could take now: a tile whose cover has just left (or that an
    // Undo is bringing back) is not free until its touch area is on.
    std::vector<bool> tappable(size_t(rules_->Count()), false);
    std::vector<int> board;
    rules_->CollectBoardTiles(board);
    for (int t : board)
        if (const ItemTile* tile = TileAt(t)) tappable[size_t(t)] = tile->IsTouchable();
    rules::BoardRules::SuggestTrace trace;
    std::vector<int> h = rules_->AI_Suggest(&trace, &tappable);
    // The trace serves the log alone; the tiles chosen are already in h.
    if (trace.rule == 3) {
        engine::log::Info(kTag, "Tim 1 item mo cho xuong");
        if (trace.pairFound) {
            engine::log::Info(kTag, "countItemData == 2");
            engine::log::Info(kTag, "itemData:{}", KindName(trace.pairKind));
        }
    }
    engine::log::Info(kTag, "listItemTileSuggests:{}", h.size());
    return h;
}

std::vector<ItemTile*> GameLevelManager::HintTiles() const {
    std::vector<ItemTile*> out;
    for (int t : ChooseHint()) out.push_back(TileAt(t));
    return out;
}

// An empty choice ends here without telling the host, so a hint is reported as used only when
// there is something to take.
void GameLevelManager::UseHint() {
    std::vector<int> h = ChooseHint();
    if (h.empty()) return;
    Host()->SetSuggestSuccess();
    // The list is moved into the routine, which keeps it by value because it runs on long after
    // this call has returned.
    StartRoutine(SetSuggest_IEnumerator(std::move(h)));
}

// Takes the tiles one after another: three tiles go at about 0.02, 0.12 and 0.22 s. The board can
// change in between, so each tile and the room in the tray are looked at again just before the
// take.
engine::Routine GameLevelManager::SetSuggest_IEnumerator(std::vector<int> tiles) {
    co_await engine::WaitSeconds{0.02f};
    for (size_t i = 0; i < tiles.size(); ++i) {
        ItemTile* t = TileAt(tiles[i]);
        // A tile the player took meanwhile is already on its way and is not taken twice; a tile
        // still on its floor is taken, even one Undo is bringing back (the hint wins over that
        // return as Undo wins over a flight). A full tray leaves the rest of the hint on the
        // board, still free to take.
        if (t && rules_ && rules_->Where(tiles[i]) == rules::TileWhere::FLOOR) {
            if (!TrayHasRoom()) {
                engine::log::Info(kTag, "Chua the chuyen xuong slot");
                co_return;
            }
            t->SetItemTileSuggest();
        }
        if (i + 1 < tiles.size()) co_await engine::WaitSeconds{0.1f};
    }
}

// Runs the whole choice again on each call, log lines included.
bool GameLevelManager::HintAvailable() const { return !ChooseHint().empty(); }

void GameLevelManager::ReviveAfterLoss() { StartRoutine(Revive_IEnumerator()); }

// The tray is emptied before the shuffle so that the returned tiles are on the board and get new
// kinds with the rest. The shuffle follows a tenth of a second after the return.
engine::Routine GameLevelManager::Revive_IEnumerator() {
    co_await engine::WaitSeconds{0.1f};
    UndoAllTakes();
    co_await engine::WaitSeconds{0.1f};
    ShuffleBoard();
}

// One object shared by all boards that have no host; it keeps no data of its own and lives until
// the program ends.
BoardHost& NullBoardHost() {
    static BoardHost host;
    return host;
}
