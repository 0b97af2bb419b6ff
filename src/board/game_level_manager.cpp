#include "board/game_level_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/item_tile.h"
#include "board/item_tile_slot.h"
#include "rules/board_deal.h"
#include "data/config.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/particle_burst.h"
#include "engine/random.h"
#include "engine/sprite_renderer.h"

using engine::Vec3;

namespace {
constexpr const char* kTag = "Board";

std::string KindName(ITEM_TYPE kind) { return "ITEM_" + std::to_string(int(kind)); }
}  // namespace

// ------------------------------------------------------------------ kind map

void ItemTileKindMap::Clear() {
    for (size_t i = 0; i < used_; ++i) entries_[i].second.clear();
    used_ = 0;
}

void ItemTileKindMap::Add(ITEM_TYPE kind, ItemTile* tile) {
    for (size_t i = 0; i < used_; ++i)
        if (entries_[i].first == kind) {
            entries_[i].second.push_back(tile);
            return;
        }
    if (used_ == entries_.size()) entries_.emplace_back();
    Entry& e = entries_[used_++];
    e.first = kind;
    e.second.clear();
    e.second.push_back(tile);
}

const std::vector<ItemTile*>& ItemTileKindMap::Get(ITEM_TYPE kind) const {
    static const std::vector<ItemTile*> kEmpty;
    for (size_t i = 0; i < used_; ++i)
        if (entries_[i].first == kind) return entries_[i].second;
    return kEmpty;
}

// ------------------------------------------------------------------ engine

const ItemData* GameLevelManager::ItemDataOf(ITEM_TYPE kind) {
    static const std::array<ItemData, ITEM_TYPE_COUNT> kinds = [] {
        std::array<ItemData, ITEM_TYPE_COUNT> a{};
        for (int i = 0; i < ITEM_TYPE_COUNT; ++i) a[size_t(i)].itemType = ITEM_TYPE(i + 1);
        return a;
    }();
    const int n = int(kind);
    if (n < ITEM_TYPE_MIN || n > ITEM_TYPE_MAX) return nullptr;
    return &kinds[size_t(n - 1)];
}

void GameLevelManager::Awake() { instance = this; }

void GameLevelManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameLevelManager::Start() {
    if (slotBG) {
        slotBG->SetActive(false);
        if (Config::CheckTutorial_1())
            if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("TutUI");
    }
    InitListMoveType();
    ReadDataTileMap();
    StartRoutine(ShowSlotBG());
}

// ------------------------------------------------------------------ reading and generation

void GameLevelManager::ReadDataTileMap() {
    listItemTileDatas.clear();
    int32_t indexOnMap = 0;
    for (size_t f = 0; f < listTileMaps.size(); ++f) {
        const FloorGrid& g = listTileMaps[f];
        for (int32_t y = g.yMin; y < g.yMax; ++y)
            for (int32_t x = g.xMin; x < g.xMax; ++x)
                if (g.HasTile(x, y)) listItemTileDatas.emplace_back(int32_t(f), ++indexOnMap, CellPos{x, y});
    }
    if (host->IsPlayTest()) {
        int tallest = 0;
        for (const FloorGrid& g : listTileMaps)
            for (int32_t x = g.xMin; x < g.xMax; ++x) {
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
            InitSlotPosition({posSlotBG.x, posSlotBG.y, 0});
        }
    }
    if (tileMapGroup) tileMapGroup->SetActive(false);
    GenerateItemData();
}

void GameLevelManager::GenerateItemData() {
    const int n = int(listItemTileDatas.size());
    engine::log::Info(kTag, "GenerateItemDataGenerateItemData:{}", n);
    if (n % MATCH_COUNT != 0 || listItemDataOnMaps.empty()) {
        loadError = n % MATCH_COUNT != 0 ? "Số phần tử phải là x3: " + std::to_string(n)
                                         : "the level lists no item kind (" + std::to_string(n) + " places)";
        engine::log::Err(kTag, "{}", loadError);
        loadFailed = true;
        host->OnBoardLoadFailed(loadError);
        return;
    }
    // The deal, checked for a win when fair deals are on. Level 1 always gets the tutorial triple on
    // floor 1, whether or not the tutorial is due; it takes part in the check.
    const bool firstLevel = host->Level() == 1;
    std::vector<ItemTileData> places = listItemTileDatas;
    if (firstLevel) {
        static constexpr CellPos kCells[3] = {{0, 0}, {-1, 0}, {-2, 0}};
        for (int i = 0; i < 3; ++i) places.emplace_back(1, 100 + i, kCells[i]);
    }
    std::vector<engine::Vec2> offsets;
    for (const engine::Node* f : listFloors) {
        const Vec3 p = f ? f->LocalPosition() : Vec3{};
        offsets.push_back({p.x, p.y});
    }
    std::vector<ITEM_TYPE> kinds;
    for (const ItemData* d : listItemDataOnMaps) kinds.push_back(d->itemType);
    rules::FairDealOptions options;
    options.fair = Config::FAIR_DEALS;
    options.maxDeals = Config::FAIR_DEAL_MAX_DEALS;
    // A board far larger than any level is not checked: the first deal stands.
    if (options.fair && places.size() > size_t(rules::FAIR_DEAL_MAX_TILES)) {
        engine::log::Err(kTag, "fair deal: {} tiles, more than the check takes ({}); the first deal stands", places.size(),
                         rules::FAIR_DEAL_MAX_TILES);
        options.fair = false;
    }
    const rules::BoardLayout layout = options.fair ? rules::MakeBoardLayout(places, offsets) : rules::BoardLayout{};
    const rules::FairDealResult deal =
        rules::DealFair(layout, kinds, n, firstLevel, [](int lo, int hi) { return engine::random::Range(lo, hi); }, options);
    if (deal.checked && deal.winFound && deal.deals > 1)
        engine::log::Info(kTag, "fair deal: dealt {} times; deal {} has a win", deal.deals, deal.deals);
    if (deal.checked && !deal.winFound)
        engine::log::Err(kTag, "fair deal: no win found in {} deals of {} tiles; kept the one that came closest ({} tiles cleared)",
                         deal.deals, places.size(), deal.mostCleared);
    for (size_t i = 0; i < listItemTileDatas.size(); ++i) listItemTileDatas[i].itemData = listItemDataOnMaps[size_t(deal.kindIndex[i])];
    if (firstLevel) {
        for (size_t i = listItemTileDatas.size(); i < places.size(); ++i) {
            places[i].itemData = listItemDataOnMaps[size_t(deal.kindIndex[i])];
            listItemTileDatas.push_back(places[i]);
        }
        listItemTileTutorials.clear();
    }
    FloorGenerateItemTileDatas();
}

void GameLevelManager::FloorGenerateItemTileDatas() {
    engine::log::Info(kTag, "FloorGenerateItemTileDatasFloorGenerateItemTileDatas");
    const int m = int(listItemTileDatas.size());
    const bool tutorial = Config::CheckTutorial_1();
    if (!itemTileTemplate) {
        engine::log::Err(kTag, "the board has no tile template; no tile is created");
        return;
    }
    for (int i = 0; i < m; ++i) {
        const ItemTileData& d = listItemTileDatas[size_t(i)];
        if (d.floorIndex < 0 || size_t(d.floorIndex) >= listFloors.size() || !listFloors[size_t(d.floorIndex)]) {
            engine::log::Err(kTag, "place {} lies on floor {}, which the board does not have; skipped", i, d.floorIndex);
            continue;
        }
        engine::Node* node = itemTileTemplate->Clone(listFloors[size_t(d.floorIndex)]);
        node->SetName(std::to_string(i));
        node->SetActive(true);
        auto* tile = node->GetComponent<ItemTile>();
        tile->InitTile(i, d.indexOnMap, d.floorIndex, d.posTile, d.itemData);
        StartRoutine(PlaySound_MoveBoardStart(d.floorIndex));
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
    Config::listStartMoveType.clear();
    std::vector<START_MOVE_TYPE> left{START_MOVE_TYPE::TOP, START_MOVE_TYPE::BOTTOM, START_MOVE_TYPE::RIGHT,
                                      START_MOVE_TYPE::LEFT};
    std::vector<START_MOVE_TYPE> order;
    for (int i = 0; i < 4; ++i) {
        const int r = engine::random::Range(0, int(left.size()));
        order.push_back(left[size_t(r)]);
        left.erase(left.begin() + r);
    }
    for (size_t f = 0; f < listFloors.size(); ++f) Config::listStartMoveType.push_back(order[f % 4]);
}

engine::Routine GameLevelManager::PlaySound_MoveBoardStart(int floorIndex) {
    co_await engine::WaitSeconds{0.18f + 0.2f * float(floorIndex)};
    if (_indexMoveBoardStart < floorIndex) {
        _indexMoveBoardStart = floorIndex;
        engine::log::Info(kTag, "PlaySound_MoveBoardStartPlaySound_MoveBoardStartPlaySound_MoveBoardStartPlaySound_"
                                "MoveBoardStart");
        host->PlaySound_ShowBoard();
    }
}

engine::Routine GameLevelManager::SetStartLevelGaME() {
    co_await engine::WaitSeconds{1.05f + 0.04f * float(listFloors.size())};
    host->SetStartPlayingGame();
}

void GameLevelManager::ShowTut1_HandGuild() {
    engine::log::Info(kTag, "ShowTut1_HandGuildShowTut1_HandGuild");
    if (listItemTileTutorials.empty()) return;
    engine::Node* hand = handGuild.Get();
    if (!hand) {
        hand = GetNode()->AddChild("handGuild");
        auto* sprite = hand->AddComponent<engine::SpriteRenderer>("HandGuide");
        sprite->SetSortingLayer("TutMove");
        sprite->SetSortingOrder(1000);
        // The hand keeps its size on a board drawn larger than 1, and taps in place.
        const float boardScale = GetNode()->LocalScale().x;
        const float s = boardScale > 1.0f ? 1.0f / boardScale : 1.0f;
        hand->SetLocalScale({s, s, 1});
        engine::DOScale(hand, 0.9f * s, 0.4f).SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
        handGuild = hand;
    }
    const Vec3 p = listItemTileTutorials.front()->GetNode()->WorldPosition();
    hand->SetWorldPosition({p.x, p.y, 0});
}

void GameLevelManager::SkipTut1_TilesMissing() {
    // The lesson lets only its own tiles be taken; without all three the board would wait on a
    // tile that does not exist. The lesson is skipped (as if done) and the level plays normally.
    engine::log::Err(kTag, "level 1 has room for {} of the lesson's 3 tiles (its floor 1 is missing); the lesson is skipped",
                     listItemTileTutorials.size());
    for (ItemTile* t : listItemTileTutorials) {
        t->isTileTutorial = false;
        t->SetLayer_Floor();
    }
    listItemTileTutorials.clear();
    host->HideTut1();
    if (slotBG)
        if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("Default");
}

void GameLevelManager::SetNextTut1(ItemTile* itemTile) {
    std::erase(listItemTileTutorials, itemTile);
    if (!listItemTileTutorials.empty()) {
        ShowTut1_HandGuild();
        return;
    }
    if (engine::Node* hand = handGuild.Get()) hand->Destroy();
    handGuild.Reset();
    host->HideTut1();
    if (slotBG)
        if (auto* sprite = slotBG->GetComponent<engine::SpriteRenderer>()) sprite->SetSortingLayer("Default");
}

// ------------------------------------------------------------------ tray

void GameLevelManager::InitSlotPosition(Vec3 pos) {
    posSlotBG = pos;
    engine::Node* row = slotBG ? slotBG->Parent() : nullptr;
    if (!row) return;
    // The board may be drawn at any scale to fit its band; the tray keeps its own world size.
    const float boardScale = GetNode()->LocalScale().x;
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
    slotBG->SetLocalPosition({p.x, -5, p.z});
    co_await engine::WaitSeconds{0.5f};
    if (!slotBG) co_return;
    slotBG->SetActive(true);
    engine::DOLocalMoveY(slotBG, 0, 0.5f).SetEase(engine::Ease::OutQuart);
}

int GameLevelManager::FindIndexAddItemTileSlot(const ItemTile* itemTile) const {
    for (size_t i = listItemSlots.size(); i-- > 0;) {
        const ItemTile* t = listItemSlots[i]->itemTile;
        if (t && t->itemData && itemTile->itemData && t->itemData->itemType == itemTile->itemData->itemType)
            return int(i) + 1;
    }
    return int(listItemSlots.size());
}

void GameLevelManager::AddItemSlot(ItemTile* itemTile) {
    if (listItemSlots.size() < size_t(SLOT_COUNT) && itemTileSlotTemplate && slotParentTranform) {
        const int i = FindIndexAddItemTileSlot(itemTile);
        engine::Node* slotNode = itemTileSlotTemplate->Clone(slotParentTranform);
        slotNode->SetActive(true);
        slotNode->SetLocalPosition(ItemTileSlot::SlotLocalPosition(i));
        auto* slot = slotNode->GetComponent<ItemTileSlot>();
        itemTile->GetNode()->SetParent(slotNode, true);
        slot->itemTile = itemTile;
        itemTile->SetMoveToSlot(i);
        listCheckUndo_ItemTileSlots.push_back(slot);
        listItemSlots.insert(listItemSlots.begin() + i, slot);
        StartRoutine(SetListItemSlot_ResetPosition_Now());
    }
    if (Config::CheckTutorial_2()) host->ShowTut2();
}

std::vector<ItemTileSlot*> GameLevelManager::FindMatch3_ItemTile_Slots(const ItemTile* _itemTile) const {
    std::vector<ItemTileSlot*> out;
    if (!_itemTile || !_itemTile->itemData) return out;
    for (ItemTileSlot* s : listItemSlots) {
        if (s->itemTile && s->itemTile->itemData && s->itemTile->itemData->itemType == _itemTile->itemData->itemType)
            out.push_back(s);
        if (out.size() == size_t(MATCH_COUNT)) break;
    }
    return out;
}

void GameLevelManager::SetMoveItemSlot_Finished(ItemTile* itemTile) {
    ++landingCount_;
    std::vector<ItemTileSlot*> m = FindMatch3_ItemTile_Slots(itemTile);
    if (m.size() != size_t(MATCH_COUNT)) {
        if (listItemSlots.size() == 4 || listItemSlots.size() == 6) host->PlaySound_Voice(engine::random::Range(3, 6));
        StartRoutine(CheckGameOver_IEnumerator());
        return;
    }
    if (_countWinVoice % 3 == 0) {
        _countWinVoice = 0;
        host->PlaySound_Voice(engine::random::Range(1, 3));
    }
    ++_countWinVoice;
    PlayClearBurst(m[1]->GetNode()->WorldPosition());
    for (ItemTileSlot* s : m) {
        std::erase(listItemSlots, s);
        std::erase(listCheckUndo_ItemTileSlots, s);
        s->SetItemSlot_Match3();
    }
    StartRoutine(SetListItemSlot_ResetPosition());
    StartRoutine(CheckGameWin());
    host->PlaySound_FreeBlock();
    host->AddScore();
}

namespace {
engine::Routine DestroyAfter(engine::WeakRef<engine::Node> node, float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::Node* n = node.Get()) n->Destroy();
}
}  // namespace

void GameLevelManager::PlayClearBurst(Vec3 worldPosition) {
    engine::Node* row = slotBG ? slotBG->Parent() : GetNode();
    engine::Node* n = row->AddChild("clearBurst");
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
    burst->SetSeed(0x5EEDB0A5ull + uint64_t(countClearBursts++));
    n->SetWorldPosition({worldPosition.x, worldPosition.y, 0});
    n->SetActive(true);
    StartRoutine(DestroyAfter(engine::WeakRef<engine::Node>(n), CLEAR_BURST_SECONDS));
}

void GameLevelManager::ResetAllSlotPositions() {
    for (size_t k = 0; k < listItemSlots.size(); ++k) listItemSlots[k]->ResetPosSlot(int(k));
}

engine::Routine GameLevelManager::SetListItemSlot_ResetPosition() {
    co_await engine::WaitSeconds{0.3f};
    ResetAllSlotPositions();
}

engine::Routine GameLevelManager::SetListItemSlot_ResetPosition_Now() {
    co_await engine::WaitSeconds{0.01f};
    ResetAllSlotPositions();
}

engine::Routine GameLevelManager::CheckGameOver_IEnumerator() {
    const uint64_t landing = landingCount_;
    if (listItemSlots.size() == size_t(SLOT_COUNT)) host->PlaySound_NoMoreMove();
    co_await engine::WaitSeconds{1.0f};
    // Only the check of the last landing decides, a second after it: a tile still flying into
    // the tray, or one that landed since, runs its own check, and the level must not end
    // before the last tile is down.
    if (landing != landingCount_ || IsTileFlyingToTray()) co_return;
    if (CheckGameOver()) SetGameOver();
}

bool GameLevelManager::IsTileFlyingToTray() const {
    for (const ItemTileSlot* s : listItemSlots)
        if (s->itemTile && s->itemTile->itemTileState == ITEMTILE_STATE::MOVE_TO_SLOT) return true;
    return false;
}

bool GameLevelManager::CheckGameOver() const {
    if (listItemSlots.size() < size_t(SLOT_COUNT)) return false;
    // Three or more of a kind in the tray always have one still in flight (a landed third clears
    // at once), so the tray is not lost: that landing clears three. Tiles taken in quick
    // succession can put four or five of a kind there.
    for (const ItemTileSlot* s : listItemSlots)
        if (s->itemTile && CountItemTileSlot_Have_ItemData(s->itemTile->itemData) >= MATCH_COUNT) return false;
    return true;
}

bool GameLevelManager::IsItemTileMoveToSlot() const { return listItemSlots.size() < size_t(SLOT_COUNT); }

void GameLevelManager::SetGameOver() { host->SetGameLose(); }

engine::Routine GameLevelManager::CheckGameWin() {
    const bool finished = CheckGameFinished();
    if (finished) host->PlaySound_Clear();
    co_await engine::WaitSeconds{0.5f};
    // An Undo in the half second may have put a tile back on a floor: that board is not won
    // (the next clear checks again).
    if (finished && CheckGameFinished()) SetGameWin();
}

bool GameLevelManager::CheckGameFinished() const {
    for (const engine::Node* f : listFloors)
        if (f && f->ChildCount() > 0) return false;
    return true;
}

void GameLevelManager::SetGameWin() { host->SetGameWin(); }

// ------------------------------------------------------------------ boosters

bool GameLevelManager::CheckUndoAvaiable() const { return !listCheckUndo_ItemTileSlots.empty(); }

void GameLevelManager::ReturnSlotTileToFloor(ItemTileSlot* slot, bool animate) {
    std::erase(listCheckUndo_ItemTileSlots, slot);
    std::erase(listItemSlots, slot);
    if (ItemTile* tile = slot->itemTile) {
        const int f = tile->floorIndex;
        if (f >= 0 && size_t(f) < listFloors.size() && listFloors[size_t(f)]) {
            tile->GetNode()->SetParent(listFloors[size_t(f)], true);
            tile->GetNode()->SetAsLastSibling();
        }
        if (animate)
            tile->SetItemTile_Undo();
        else
            tile->SetItemTile_Undo_Now();
    }
    slot->itemTile = nullptr;
    slot->GetNode()->Destroy();
}

void GameLevelManager::SetUndo() {
    if (listCheckUndo_ItemTileSlots.empty()) return;
    ReturnSlotTileToFloor(listCheckUndo_ItemTileSlots.back(), true);
    StartRoutine(SetListItemSlot_ResetPosition_Now());
}

void GameLevelManager::SetUndoAll() {
    while (!listCheckUndo_ItemTileSlots.empty()) ReturnSlotTileToFloor(listCheckUndo_ItemTileSlots.back(), false);
}

bool GameLevelManager::IsOnItsFloor(const ItemTile* tile) const {
    const int f = tile->floorIndex;
    return f >= 0 && size_t(f) < listFloors.size() && listFloors[size_t(f)] &&
           tile->GetNode()->Parent() == listFloors[size_t(f)];
}

void GameLevelManager::CollectBoardTiles(std::vector<ItemTile*>& out) const {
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

void GameLevelManager::SetShuffle() {
    CollectBoardTiles(listShuffle_ItemTiles);
    const size_t n = listShuffle_ItemTiles.size();
    // Tile i gets the kind of the i-th tile drawn without replacement from the board's tiles.
    std::vector<int> drawn;
    rules::DrawOrder(int(n), [](int lo, int hi) { return engine::random::Range(lo, hi); }, drawn);
    std::vector<const ItemData*> order;
    order.reserve(n);
    for (int i : drawn) order.push_back(listShuffle_ItemTiles[size_t(i)]->itemData);
    for (size_t i = 0; i < n; ++i) listShuffle_ItemTiles[i]->SetItemTile_Shuffle(order[i]);
}

int GameLevelManager::CountItemTileSlot_Have_ItemData(const ItemData* itemData) const {
    int c = 0;
    for (const ItemTileSlot* s : listItemSlots)
        if (s->itemTile && s->itemTile->itemData == itemData) ++c;
    return c;
}

void GameLevelManager::Split_ListSuggest_ItemTiles() {
    dicItemTiles.Clear();
    dicItemTiles_ALL.Clear();
    for (size_t i = listSuggest_ItemTiles.size(); i-- > 0;) {
        ItemTile* t = listSuggest_ItemTiles[i];
        if (!t->itemData) continue;
        dicItemTiles_ALL.Add(t->itemData->itemType, t);
        if (t->IsTouchable()) dicItemTiles.Add(t->itemData->itemType, t);
    }
}

std::vector<ItemTile*> GameLevelManager::AI_Suggest() {
    const size_t s = listItemSlots.size();
    auto kindOf = [](const ItemTileSlot* slot) { return slot->itemTile->itemData->itemType; };
    // 1. Complete a pair or a single from free tiles.
    if (s > 0) {
        std::vector<ITEM_TYPE> met;
        for (const ItemTileSlot* slot : listItemSlots) {
            if (!slot->itemTile || !slot->itemTile->itemData) continue;
            const ITEM_TYPE k = kindOf(slot);
            if (std::find(met.begin(), met.end(), k) != met.end()) break;
            met.push_back(k);
            const int c = CountItemTileSlot_Have_ItemData(slot->itemTile->itemData);
            const std::vector<ItemTile*>& free = dicItemTiles.Get(k);
            if (c == 2 && s <= 6 && free.size() >= 1) return {free[0]};
            if (c == 1 && s <= 5 && free.size() >= 2) return {free[0], free[1]};
        }
    }
    // 2. A whole triple, free tiles first.
    if (s < 5) {
        for (const auto& [kind, tiles] : dicItemTiles.Entries())
            if (tiles.size() >= 3) return {tiles[0], tiles[1], tiles[2]};
        for (const auto& [kind, tiles] : dicItemTiles_ALL.Entries())
            if (tiles.size() >= 3) return {tiles[0], tiles[1], tiles[2]};
        return {};
    }
    // 3. One tile for a pair in the tray, free or not.
    if (s == 6) {
        engine::log::Info(kTag, "Tim 1 item mo cho xuong");
        std::vector<ITEM_TYPE> met;
        for (const ItemTileSlot* slot : listItemSlots) {
            if (!slot->itemTile || !slot->itemTile->itemData) continue;
            const ITEM_TYPE k = kindOf(slot);
            if (std::find(met.begin(), met.end(), k) != met.end()) return {};
            met.push_back(k);
            if (CountItemTileSlot_Have_ItemData(slot->itemTile->itemData) == 2) {
                engine::log::Info(kTag, "countItemData == 2");
                engine::log::Info(kTag, "itemData:{}", KindName(k));
                const std::vector<ItemTile*>& all = dicItemTiles_ALL.Get(k);
                if (!all.empty()) return {all.back()};
            }
        }
        return {};
    }
    // 4. Two tiles, free or not.
    if (s == 5) {
        for (const ItemTileSlot* slot : listItemSlots) {
            if (!slot->itemTile || !slot->itemTile->itemData) continue;
            const std::vector<ItemTile*>& all = dicItemTiles_ALL.Get(kindOf(slot));
            if (all.size() >= 2) return {all[all.size() - 1], all[all.size() - 2]};
        }
        return {};
    }
    // 5. A full tray has no room.
    return {};
}

void GameLevelManager::PrepareSuggest(std::vector<ItemTile*>& out) {
    CollectBoardTiles(listSuggest_ItemTiles);
    engine::log::Info(kTag, "listSuggest_ItemTiles:{}", listSuggest_ItemTiles.size());
    Split_ListSuggest_ItemTiles();
    out = AI_Suggest();
    engine::log::Info(kTag, "listItemTileSuggests:{}", out.size());
}

void GameLevelManager::SetSuggest() {
    std::vector<ItemTile*> h;
    PrepareSuggest(h);
    if (h.empty()) return;
    host->SetSuggestSuccess();
    StartRoutine(SetSuggest_IEnumerator(std::move(h)));
}

engine::Routine GameLevelManager::SetSuggest_IEnumerator(std::vector<ItemTile*> tiles) {
    // The tiles stay alive while on the board or in the tray; hold them weakly across the waits.
    std::vector<engine::WeakRef<ItemTile>> refs(tiles.begin(), tiles.end());
    co_await engine::WaitSeconds{0.02f};
    for (size_t i = 0; i < refs.size(); ++i) {
        ItemTile* t = refs[i].Get();
        // A tile the player took meanwhile is already on its way and is not taken twice; a tile
        // still on its floor is taken, even one Undo is bringing back (the hint wins over that
        // return as Undo wins over a flight). A full tray leaves the rest of the hint on the
        // board, still free to take.
        if (t && IsOnItsFloor(t)) {
            if (!IsItemTileMoveToSlot()) {
                engine::log::Info(kTag, "Chua the chuyen xuong slot");
                co_return;
            }
            t->SetItemTileSuggest();
        }
        if (i + 1 < refs.size()) co_await engine::WaitSeconds{0.1f};
    }
}

bool GameLevelManager::CheckSuggestAvaiable() {
    std::vector<ItemTile*> h;
    PrepareSuggest(h);
    return !h.empty();
}

void GameLevelManager::Revive() { StartRoutine(Revive_IEnumerator()); }

engine::Routine GameLevelManager::Revive_IEnumerator() {
    co_await engine::WaitSeconds{0.1f};
    SetUndoAll();
    co_await engine::WaitSeconds{0.1f};
    SetShuffle();
}

BoardHost& NullBoardHost() {
    static BoardHost host;
    return host;
}
