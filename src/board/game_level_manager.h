#pragma once
// The board of one level: reads the floor grids, deals the kinds in triples, creates the tiles
// and their entrance, runs the tray (insertion, matching, win and loss), the boosters on the
// board (Undo, Shuffle, the hint, revive) and the level-1 tutorial hand.
//
// Lifecycle: CreateLevelBoard (level_board.h) builds the board object and GameLevelManager::instance
// is set at once; on the next frame the board's start step chooses the floor directions, reads the
// grids, deals and creates the tiles; 1.05 s + 0.04 s per floor later it tells the game screen to
// start play. Everything the board asks of the game screen and the sound player goes through its
// BoardHost (board_host.h).
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/board_host.h"
#include "rules/config_level_game.h"
#include "rules/item_data.h"
#include "rules/item_tile_data.h"
#include "rules/level_asset.h"
#include "engine/node.h"
#include "engine/routine.h"

namespace engine {
class SpriteRenderer;
}
class ItemTile;
class ItemTileSlot;

// Kind -> tiles, listing the kinds in the order they were first added.
class ItemTileKindMap {
public:
    using Entry = std::pair<ITEM_TYPE, std::vector<ItemTile*>>;
    void Clear();
    void Add(ITEM_TYPE kind, ItemTile* tile);
    // The kind's tiles; an empty list for a kind that has none.
    const std::vector<ItemTile*>& Get(ITEM_TYPE kind) const;
    // Kinds with at least one tile, in first-added order.
    std::span<const Entry> Entries() const { return {entries_.data(), used_}; }
    size_t KindCount() const { return used_; }

private:
    // Entries stay allocated between uses so rebuilding the map does not allocate.
    std::vector<Entry> entries_;
    size_t used_ = 0;
};

class GameLevelManager : public engine::ComponentBase<GameLevelManager> {
public:
    // The board of the current level; set when the board object is created, cleared when it goes.
    static inline GameLevelManager* instance = nullptr;

    // Tray capacity and the size of a match.
    static constexpr int SLOT_COUNT = 7;
    static constexpr int MATCH_COUNT = 3;

    // ---- level asset
    ConfigLevelGame configLevelGame;
    std::vector<const ItemData*> listItemDataOnMaps;
    engine::Node* itemTileTemplate = nullptr;
    engine::Node* tileMapGroup = nullptr;
    std::vector<FloorGrid> listTileMaps;
    std::vector<engine::Node*> listFloors;
    std::vector<ItemTileData> listItemTileDatas;
    engine::Node* slotBG = nullptr;
    engine::Vec3 posSlotBG;
    // The tray row's size in the world whatever the board's scale: the size it has on a board of
    // the level's own scale, at most 1, so that its seven places always fit the screen's width.
    float trayScale = 1.0f;
    int32_t _indexMoveBoardStart = -1;
    engine::Node* itemTileSlotTemplate = nullptr;
    std::vector<ItemTileSlot*> listItemSlots;
    engine::Node* slotParentTranform = nullptr;
    int32_t _countWinVoice = 0;
    std::vector<ItemTileSlot*> listCheckUndo_ItemTileSlots;
    std::vector<ItemTile*> listShuffle_ItemTiles;
    std::vector<ItemTile*> listSuggest_ItemTiles;
    ItemTileKindMap dicItemTiles;
    ItemTileKindMap dicItemTiles_ALL;
    std::vector<ItemTile*> listItemTileTutorials;
    // The tutorial hand, a child of the board; seen as gone once destroyed.
    engine::WeakRef<engine::Node> handGuild;

    // ---- load failure seam
    // True once generation refused the level (place count not a multiple of 3); the board
    // stays empty and never starts play. loadError holds the logged line.
    bool loadFailed = false;
    std::string loadError;

    // Where the board's calls to the game screen and the sound player go; the game's
    // forwarder by default.
    BoardHost* host = &NullBoardHost();

    // The shared record of one kind (one per kind for the whole game).
    static const ItemData* ItemDataOf(ITEM_TYPE kind);

    // ---- reading and generation
    void ReadDataTileMap();
    void GenerateItemData();
    void FloorGenerateItemTileDatas();

    // ---- entrance and tutorial
    void InitListMoveType();
    engine::Routine PlaySound_MoveBoardStart(int floorIndex);
    engine::Routine SetStartLevelGaME();
    void ShowTut1_HandGuild();
    // The level-1 lesson cannot be given (its tiles found no floor): skipped with a log line.
    void SkipTut1_TilesMissing();
    void SetNextTut1(ItemTile* itemTile);

    // ---- tray
    void InitSlotPosition(engine::Vec3 pos);
    /// World height of the tray picture's upper edge where the tray row stands now.
    float TrayTopWorldY() const;
    engine::Routine ShowSlotBG();
    void AddItemSlot(ItemTile* itemTile);
    int FindIndexAddItemTileSlot(const ItemTile* itemTile) const;
    void SetMoveItemSlot_Finished(ItemTile* itemTile);
    std::vector<ItemTileSlot*> FindMatch3_ItemTile_Slots(const ItemTile* _itemTile) const;
    engine::Routine SetListItemSlot_ResetPosition();
    engine::Routine SetListItemSlot_ResetPosition_Now();
    void ResetAllSlotPositions();
    engine::Routine CheckGameOver_IEnumerator();
    bool CheckGameOver() const;
    /// True while a tile of the tray is still on its way there.
    bool IsTileFlyingToTray() const;
    bool IsItemTileMoveToSlot() const;
    void SetGameOver();
    engine::Routine CheckGameWin();
    bool CheckGameFinished() const;
    void SetGameWin();

    // ---- boosters
    bool CheckUndoAvaiable() const;
    void SetUndo();
    void SetUndoAll();
    void SetShuffle();
    void SetSuggest();
    bool CheckSuggestAvaiable();
    void Split_ListSuggest_ItemTiles();
    std::vector<ItemTile*> AI_Suggest();
    int CountItemTileSlot_Have_ItemData(const ItemData* itemData) const;
    void Revive();
    engine::Routine Revive_IEnumerator();
    engine::Routine SetSuggest_IEnumerator(std::vector<ItemTile*> tiles);

    // ---- queries for the game screen and the automation state
    // Board tiles: children of the floor parents, floor 0 first, each floor in child order.
    void CollectBoardTiles(std::vector<ItemTile*>& out) const;
    // True while the tile is a child of its floor parent (resting, flying in, or coming back by Undo).
    bool IsOnItsFloor(const ItemTile* tile) const;
    int FloorCount() const { return int(listFloors.size()); }

    // ---- engine
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    // ---- look
    // A short burst of sparkles where a triple clears, over the tray; it draws from its own random
    // generator, so the deals and shuffles of a seeded run stay as they were.
    void PlayClearBurst(engine::Vec3 worldPosition);
    static constexpr float CLEAR_BURST_SECONDS = 0.7f;  // the burst's object lives this long
    int countClearBursts = 0;

private:
    void PrepareSuggest(std::vector<ItemTile*>& out);
    void ReturnSlotTileToFloor(ItemTileSlot* slot, bool animate);
    uint64_t landingCount_ = 0;  // tiles landed in the tray so far
};
