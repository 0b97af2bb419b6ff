#pragma once
// The board of one level: reads the floor grids, deals the kinds in triples, creates the tiles
// and their entrance, and plays the level's moves with their timing: the tray (insertion,
// matching, win and loss), the boosters on the board (Undo, Shuffle, the hint, revive) and the
// level-1 tutorial hand.
//
// The level's state is a rules::BoardRules (rules/board_rules.h): which tile is where, which are
// free, the tray, Undo's record, win and loss. A tap, a booster or a revive asks it what happens;
// the board then animates the answer (flights, clears, returns, the tray's reflow) and keeps the
// checks' delays (a win half a second after the last clear, a loss a second after the landing).
//
// Lifecycle: CreateLevelBoard (level_board.h) builds the board object and its owner hands it its
// host and play state (SetHost) at once; on the next frame the board's start step chooses the floor directions, reads the
// grids, deals and creates the tiles; 1.05 s + 0.04 s per floor later it tells the game screen to
// start play. Everything the board asks of the game screen and the sound player goes through its
// BoardHost (board_host.h); the phase of play, the lessons on screen and the floors' entrance
// sides are the PlayState (play_state.h) it was handed. Its tiles report to it (TileEvents) and it
// decides what a tap or a landing does.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/board_host.h"
#include "board/play_state.h"
#include "board/tile_events.h"
#include "rules/board_rules.h"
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

class GameLevelManager : public engine::ComponentBase<GameLevelManager>, public TileEvents {
public:
    // Tray capacity and the size of a match.
    static constexpr int SLOT_COUNT = rules::SLOT_COUNT;
    static constexpr int MATCH_COUNT = rules::MATCH_COUNT;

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
    engine::Node* slotParentTranform = nullptr;
    int32_t _countWinVoice = 0;
    std::vector<ItemTile*> listItemTileTutorials;
    // The tutorial hand, a child of the board; seen as gone once destroyed.
    engine::WeakRef<engine::Node> handGuild;

    // ---- load failure seam
    // True once generation refused the level (place count not a multiple of 3); the board
    // stays empty and never starts play. loadError holds the logged line.
    bool loadFailed = false;
    std::string loadError;

    // Hands the board where its calls to the game screen and the sound player go, and the play
    // state it plays on. ownerLife is the life token of whoever holds the two (the game screen):
    // once it is gone the board calls nobody and plays on a state of its own. Without one the
    // two must outlive the board (a test's recorder).
    void SetHost(BoardHost& boardHost, PlayState& playState, engine::TargetRef ownerLife = {});
    // The host: the owner's while it lives, else one that answers nothing.
    BoardHost* Host() const;
    // The play state the board plays on: its owner's while it lives, else the board's own.
    PlayState& Play() const;

    // The shared record of one kind (one per kind for the whole game).
    static const ItemData* ItemDataOf(ITEM_TYPE kind);

    // ---- the level's state
    // The rules' board, from the deal on (null before the tiles are created or when the level
    // could not be built).
    const rules::BoardRules* Rules() const { return rules_ ? &*rules_ : nullptr; }
    // The cover of the tiles on their floors, by the rules' cover rule: a tile counts from its
    // landing at the entrance, and from the moment the rules put it back by Undo; the tiles'
    // checkers switch it, their touch areas and shadows follow it. Null before the deal.
    rules::TileCover* FloorCover() override { return cover_ ? &*cover_ : nullptr; }
    // Tile t by its creation index (its name), on the board or in the tray; null once cleared.
    ItemTile* TileAt(int t) const override;
    // The tray's slots left to right, and in the order their tiles were taken (Undo's record).
    std::vector<ItemTileSlot*> TraySlots() const;
    std::vector<ItemTileSlot*> UndoSlots() const;
    // Gives a dealt tile another kind, in the rules and on screen (boards dealt by hand in tests).
    void DealKind(ItemTile* tile, ITEM_TYPE kind);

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
    // Whether the tray has room for one more tile.
    bool TrayHasRoom() const;
    // A tile the player or the hint took: into the tray beside its kind, and its flight starts.
    void FlyIntoTray(ItemTile* itemTile);
    // A tile's flight to the tray ended (its tile tells its board).
    void SetMoveItemSlot_Finished(ItemTile* itemTile);
    engine::Routine SetListItemSlot_ResetPosition();
    engine::Routine SetListItemSlot_ResetPosition_Now();
    void ResetAllSlotPositions();
    engine::Routine CheckGameOver_IEnumerator();
    /// True while a tile of the tray is still on its way there.
    bool IsTileFlyingToTray() const;
    void SetGameOver();
    engine::Routine CheckGameWin();
    void SetGameWin();

    // ---- boosters (the booster bar and the lose popup call these)
    bool UndoAvailable() const;
    // Undo: the latest take still in the tray flies back to its place.
    void UndoLastTake();
    // Every tray tile back at once (a revive).
    void UndoAllTakes();
    // Shuffle: the kinds of the board tiles drawn again, each tile turning to its new kind.
    void ShuffleBoard();
    // The hint: its tiles, if any, fly into the tray; the booster bar is told it was used.
    void UseHint();
    // Whether the hint would find tiles now; nothing moves.
    bool HintAvailable() const;
    // The hint's choice as tiles.
    std::vector<ItemTile*> HintTiles() const;
    // After a paid revive: 0.1 s later every tray tile back, 0.1 s after that the board shuffled.
    void ReviveAfterLoss();
    engine::Routine Revive_IEnumerator();
    engine::Routine SetSuggest_IEnumerator(std::vector<int> tiles);

    // ---- queries for the game screen and the automation state
    // Board tiles: children of the floor parents, floor 0 first, each floor in child order.
    void FloorTiles(std::vector<ItemTile*>& out) const;
    int FloorCount() const { return int(listFloors.size()); }

    // ---- what its tiles report (TileEvents): the board decides
    // A tap takes the tile into the tray when play is on, the tile lies free on its floor, the
    // level-1 lesson allows it (only its own tiles while due), no booster lesson waits and the
    // tray has room.
    void OnTileTapped(ItemTile& tile) override;
    void OnTileOnFloor(ItemTile& tile) override;
    void OnTileLeftFloor(ItemTile& tile) override;
    bool TileUnderAnother(const ItemTile& tile) const override;
    void OnTileSwung(ItemTile& tile) override;
    void OnTileLanded(ItemTile& tile) override;
    bool PlayOn() const override { return Play().IsPlaying(); }
    bool MayHover(const ItemTile& tile) const override;
    START_MOVE_TYPE EntranceSide(int floorIndex) const override;

    // ---- engine
    void Start() override;
    bool WantsUpdate() const override { return false; }

    // ---- look
    // A short burst of sparkles where a triple clears, over the tray; it draws from its own random
    // generator, so the deals and shuffles of a seeded run stay as they were.
    void PlayClearBurst(engine::Vec3 worldPosition);
    static constexpr float CLEAR_BURST_SECONDS = 0.7f;  // the burst's object lives this long
    int countClearBursts = 0;

private:
    bool OwnerGone() const;
    // Switches a tile's cover checker: on when it comes to lie on its floor (counting afresh), off
    // when it leaves.
    static void SwitchCoverChecker(ItemTile& tile, bool on);
    // The hint's choice, with the hint's log lines.
    std::vector<int> ChooseHint() const;
    ItemTileSlot* SlotOf(int t) const;
    void ReturnSlotTileToFloor(int t, bool animate);

    std::shared_ptr<const rules::BoardLayout> layout_;  // the rules' board holds it by address
    std::optional<rules::BoardRules> rules_;
    std::optional<rules::TileCover> cover_;
    std::vector<engine::WeakRef<ItemTile>> tiles_;      // by creation index
    std::vector<engine::WeakRef<ItemTileSlot>> slots_;  // by tile: its tray slot while in the tray
    uint64_t landingCount_ = 0;                         // tiles landed in the tray so far
    BoardHost* host_ = &NullBoardHost();
    PlayState* play_ = nullptr;                         // the owner's; null: ownPlay_
    engine::TargetRef ownerLife_;                       // empty: the host needs no life check
    mutable PlayState ownPlay_;                         // played on without an owner
};
