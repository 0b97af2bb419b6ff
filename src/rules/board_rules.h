#pragma once
// The board's rules at rest, as plain data and functions: no nodes, no tweens, no time. Tools (the
// solver, the level bot) and tests play a level on it; the live board (src/board) plays the same
// rules with their timing, and a test holds the two together move by move.
//
// "At rest" means every move has finished before the next one starts: a taken tile has landed and
// matched, a tile brought back by Undo lies on its floor again and covers what it overlaps.
//
//   rules::BoardLayout layout = rules::MakeBoardLayout(asset, level == 1);
//   rules::BoardRules board(layout, kinds);        // kinds[t]: the kind dealt to tile t
//   std::vector<int> free;
//   board.FreeTiles(free);
//   board.SetTouchItemTile(free[0]);               // taken, landed, matched
//   if (board.Result() == rules::BoardResult::WIN) ...
//
// Tile t is the tile the live board names t (its creation index, `indexShowTile`).
#include <cstdint>
#include <vector>

#include "rules/item_data.h"
#include "rules/item_tile_data.h"
#include "rules/level_asset.h"
#include "rules/random_draw.h"
#include "rules/tile_cover.h"

namespace rules {

// Tray capacity and the size of a match.
inline constexpr int SLOT_COUNT = 7;
inline constexpr int MATCH_COUNT = 3;

// Whether a layout of this many places can be cleared in triples: a count that is a multiple of 3
// (none negative). Every board, level check and loader asks this one question.
bool PlacesClearInTriples(int places);

// One tile place as it lies on the board.
struct TilePlace {
    int32_t floorIndex = 0;
    CellPos posTile;
    int32_t indexOnMap = 0;
    float x = 0, y = 0;  // centre relative to the board, board units: floor offset + 1.2 * cell
};

// The board's geometry: every place in creation order and who covers whom. Two tiles overlap when
// their 1.2-unit squares share a positive area; squares that only touch (a full cell apart) do not.
// A tile is covered by every overlapping tile of a strictly higher floor.
struct BoardLayout {
    std::vector<TilePlace> places;
    int floorCount = 0;
    std::vector<std::vector<int>> coveredBy;  // tile t: the higher-floor tiles overlapping it
    std::vector<std::vector<int>> covers;     // tile t: the lower-floor tiles it overlaps

    int Count() const { return int(places.size()); }
};

// Whether two squares of side 1.2 with these centres (board units) overlap with a positive area.
bool SquaresOverlap(float ax, float ay, float bx, float by);

// The layout of places read from the floor grids (ItemTileData in creation order) on floors with the
// given offsets (board units; a place on a floor without an offset lies at offset 0).
BoardLayout MakeBoardLayout(const std::vector<ItemTileData>& places, const std::vector<engine::Vec2>& floorOffsets);
// The places the board reads from a level: floor by floor, rows from the bottom, left to right,
// numbered from 1; with withTutorial, level 1's three tutorial places after them (numbers 100-102).
std::vector<ItemTileData> ReadPlaces(const LevelAsset& asset, bool withTutorial);
// MakeBoardLayout of ReadPlaces with the asset's floor offsets.
BoardLayout MakeBoardLayout(const LevelAsset& asset, bool withTutorial);

enum class TileWhere : uint8_t { FLOOR, SLOT, GONE };
enum class BoardResult : uint8_t { PLAYING, WIN, LOSE };

// One board in play. Holds the layout by reference: the layout outlives the board.
class BoardRules {
public:
    BoardRules(const BoardLayout& layout, std::vector<ITEM_TYPE> kinds);

    const BoardLayout& Layout() const { return *layout_; }
    int Count() const { return int(kinds_.size()); }
    ITEM_TYPE Kind(int t) const { return kinds_[size_t(t)]; }
    const std::vector<ITEM_TYPE>& Kinds() const { return kinds_; }
    TileWhere Where(int t) const { return where_[size_t(t)]; }
    // Higher-floor tiles on their floors that overlap tile t.
    int CoverCount(int t) const { return cover_.Covers(t); }
    bool IsCovered(int t) const { return cover_.IsCovered(t); }
    // On its floor with nothing on it: a tap takes it.
    bool IsFree(int t) const { return cover_.IsFree(t); }
    // The cover of the tiles on the floors (rules/tile_cover.h).
    const TileCover& Cover() const { return cover_; }
    // The tiles on the floors, floor 0 first, each floor in its order (creation order; a tile put
    // back by Undo comes last on its floor).
    void CollectBoardTiles(std::vector<int>& out) const;
    // The free tiles, in board order.
    void FreeTiles(std::vector<int>& out) const;
    int TilesOnFloors() const { return onFloors_; }

    // The tray, left to right, and the undo history (the tray's tiles in the order they were taken).
    const std::vector<int>& listItemSlots() const { return tray_; }
    const std::vector<int>& listCheckUndo_ItemTileSlots() const { return undo_; }
    BoardResult Result() const { return result_; }
    int TriplesCleared() const { return triples_; }

    // ---- tray
    // True while the tray holds fewer than 7 tiles.
    bool IsItemTileMoveToSlot() const { return int(tray_.size()) < SLOT_COUNT; }
    // Where a tile of this kind goes: right after the rightmost tile of its kind, else at the end.
    int FindIndexAddItemTileSlot(ITEM_TYPE kind) const;
    // Tray tiles of this kind.
    int CountItemTileSlot_Have_ItemData(ITEM_TYPE kind) const;
    // A tap on tile t: taken only in play, only when free, only with room in the tray. The tile
    // lands at once: three of its kind clear, an empty board wins, a full tray with no triple loses.
    bool SetTouchItemTile(int t);

    // ---- the steps of a move, for a board that plays them with their timing (the live board)
    // Takes tile t off its floor into the tray beside its kind (it lands later): only in play,
    // only a tile on its floor (covered or not: the hint takes covered ones), only with room.
    // Returns the tray index it went to, or -1 when it was not taken.
    int AddItemSlot(int t);
    // A tile of tile t's kind lands (t itself may be gone already, cleared while in flight): the
    // first three of the kind in the tray clear, tiles still flying included. Returns how many
    // cleared (0 or 3) and writes them, in tray order, to cleared.
    int Land(int t, int (&cleared)[3]);
    // No tile left on any floor.
    bool CheckGameFinished() const { return onFloors_ == 0; }
    // Seven tiles in the tray and no three of a kind among them.
    bool CheckGameOver() const;
    // Tile t takes no part (a place the board could not put on a floor): gone from the start.
    void RemoveFromPlay(int t);
    // Tile t gets another kind (a board dealt by hand, in tests and tools).
    void SetKind(int t, ITEM_TYPE kind) { kinds_[size_t(t)] = kind; }
    // The level ends with this result (the live board decides when, after its checks' delays).
    void SetResult(BoardResult result) { result_ = result; }

    // ---- boosters
    bool CheckUndoAvaiable() const { return result_ == BoardResult::PLAYING && !undo_.empty(); }
    // Returns the latest take still in the tray to its place; false when there is none.
    bool SetUndo();
    // Returns every tray tile to its place, latest take first; a lost level plays on.
    void SetUndoAll();
    // Deals the kinds of the board tiles again (covered ones too): tile i of the board order gets the
    // kind of the i-th tile drawn without replacement. The tray is untouched.
    void SetShuffle(const RangeDraw& draw);
    // The hint's choice for the board as it is: one, two or three tiles, possibly covered ones.
    // With trace, it also tells which rule answered and, for the pair rule of a tray of six,
    // the kind of the pair it looked for (the live board logs them). The tiles it counts free
    // are those no tile covers, or with tappable (a flag per tile) those a tap can take now:
    // the live board's tiles whose touch area is on.
    struct SuggestTrace {
        int rule = 0;  // 1 to 4: the rule that answered or ended the choice; 0: none ran
        bool pairFound = false;
        ITEM_TYPE pairKind = ITEM_1;
    };
    std::vector<int> AI_Suggest(SuggestTrace* trace = nullptr, const std::vector<bool>* tappable = nullptr) const;
    bool CheckSuggestAvaiable() const { return !AI_Suggest().empty(); }
    // Takes the hint's tiles (all are taken before the first lands, as on the live board, so a
    // fourth tile of a kind stands beside the triple that clears); false when it finds none.
    bool SetSuggest();
    // After a loss: every tray tile back, the board shuffled, play goes on.
    void Revive(const RangeDraw& draw);

private:
    void TakeIntoTray(int t);
    // A tile of this kind lands at rest: the clear of Land; a clear that leaves the floors empty wins.
    void LandAtRest(ITEM_TYPE kind);
    // A full tray with no three of a kind loses.
    void LoseWhenStuck();
    int ClearTriple(ITEM_TYPE kind, int (&cleared)[3]);
    void LiftFromFloor(int t);
    void PutOnFloor(int t);
    void ReturnToFloor(int t);

    const BoardLayout* layout_;
    std::vector<ITEM_TYPE> kinds_;
    std::vector<TileWhere> where_;
    TileCover cover_;  // the tiles on the floors: exactly those whose where_ is FLOOR
    std::vector<std::vector<int>> floorOrder_;
    std::vector<int> tray_;
    std::vector<int> undo_;
    int onFloors_ = 0;
    int triples_ = 0;
    BoardResult result_ = BoardResult::PLAYING;
};

}  // namespace rules
