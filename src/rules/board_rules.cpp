/*
 * Works out which tiles of a level lie on which others, and plays the board on that relation. A
 * tile moves between floor, tray and gone, and where_, floorOrder_, cover_, onFloors_, tray_ and
 * undo_ have to change together, so moves go through the small helpers LiftFromFloor, PutOnFloor,
 * TakeIntoTray and ClearTriple. SetTouchItemTile and SetSuggest take tiles, land them and judge
 * the result in one call. AddItemSlot and Land split taking from landing for a caller that shows
 * the flight, and leave result_ untouched.
 */
#include "rules/board_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rules {

namespace {
constexpr float kTile = LEVEL_CELL_SIZE;
// A thousandth of a tile keeps squares that merely touch from overlapping, whatever the rounding.
constexpr float kReach = kTile - 1e-3f * kTile;

// The tutorial triple of level 1 on floor 1, numbered after the map's places.
constexpr CellPos kTutorialCells[3] = {{0, 0}, {-1, 0}, {-2, 0}};
// Floor indices start at 0, so this is the second floor. On a level with a single floor
// MakeBoardLayout raises floorCount to 2 and gives these tiles no offset.
constexpr int32_t kTutorialFloor = 1;
constexpr int32_t kTutorialFirstIndex = 100;

// Kind -> tiles, kinds in first-added order: the hint's two maps.
struct KindLists {
    // A list in insertion order, not a sorted map: AI_Suggest takes the first kind with enough
    // tiles, so the order of adding decides the hint.
    std::vector<std::pair<ITEM_TYPE, std::vector<int>>> entries;
    void Add(ITEM_TYPE k, int t) {
        for (auto& e : entries)
            if (e.first == k) {
                e.second.push_back(t);
                return;
            }
        entries.push_back({k, {t}});
    }
    const std::vector<int>& Get(ITEM_TYPE k) const {
        // Static, so the reference returned for an unknown kind stays valid.
        static const std::vector<int> kEmpty;
        for (const auto& e : entries)
            if (e.first == k) return e.second;
        return kEmpty;
    }
};
}  // namespace

// Zero places pass; a negative count does not.
bool PlacesClearInTriples(int places) { return places >= 0 && places % MATCH_COUNT == 0; }

// Both axes must be closer than kReach: squares half a tile apart overlap, squares exactly one
// tile apart do not.
bool SquaresOverlap(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) < kReach && std::fabs(ay - by) < kReach;
}

// A tile's number is its index in places, and the cover lists and BoardRules use that same number.
// First the positions are worked out, then the overlapping pairs are sorted into coveredBy and
// covers.
BoardLayout MakeBoardLayout(const std::vector<ItemTileData>& places, const std::vector<engine::Vec2>& floorOffsets) {
    BoardLayout out;
    out.places.reserve(places.size());
    out.floorCount = int(floorOffsets.size());
    for (const ItemTileData& d : places) {
        TilePlace p;
        p.floorIndex = d.floorIndex;
        p.posTile = d.posTile;
        p.indexOnMap = d.indexOnMap;
        const engine::Vec2 o =
            d.floorIndex >= 0 && size_t(d.floorIndex) < floorOffsets.size() ? floorOffsets[size_t(d.floorIndex)] : engine::Vec2{};
        p.x = o.x + kTile * float(d.posTile.x);
        p.y = o.y + kTile * float(d.posTile.y);
        // Places may name a floor beyond the offsets given, as the tutorial triple can; the count
        // grows so that each floor index up to the highest has a list.
        out.floorCount = std::max(out.floorCount, d.floorIndex + 1);
        out.places.push_back(p);
    }
    const size_t n = out.places.size();
    out.coveredBy.assign(n, {});
    out.covers.assign(n, {});
    // Tiles sorted by x: only those less than a tile apart in x can overlap.
    std::vector<int> byX(n);
    for (size_t i = 0; i < n; ++i) byX[i] = int(i);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return out.places[size_t(a)].x < out.places[size_t(b)].x; });
    for (size_t i = 0; i < n; ++i) {
        const TilePlace& a = out.places[size_t(byX[i])];
        // Sorted order makes the x distance grow with j, so the first tile out of reach ends the
        // search for this one.
        for (size_t j = i + 1; j < n && out.places[size_t(byX[j])].x - a.x < kReach; ++j) {
            const TilePlace& b = out.places[size_t(byX[j])];
            if (a.floorIndex == b.floorIndex || !SquaresOverlap(a.x, a.y, b.x, b.y)) continue;
            // The lower floor index is the covered side, however many floors lie between: a tile
            // on floor 2 covers an overlapping one on floor 0 directly.
            const int lo = a.floorIndex < b.floorIndex ? byX[i] : byX[j], hi = lo == byX[i] ? byX[j] : byX[i];
            out.coveredBy[size_t(lo)].push_back(hi);
            out.covers[size_t(hi)].push_back(lo);
        }
    }
    // Pairs were found in x order, where ties have no fixed order; sorting by tile number makes
    // the lists the same on each run.
    for (auto& list : out.coveredBy) std::sort(list.begin(), list.end());
    for (auto& list : out.covers) std::sort(list.begin(), list.end());
    return out;
}

// Tile numbers follow from this walk: floors from the lowest up, then rows by y, then x, with yMax
// and xMax excluded. Changing the order would hand a deal's kinds to other tiles.
std::vector<ItemTileData> ReadPlaces(const LevelAsset& asset, bool withTutorial) {
    std::vector<ItemTileData> out;
    out.reserve(size_t(asset.CountPlaces()) + 3);
    int32_t indexOnMap = 0;
    for (size_t f = 0; f < asset.floors.size(); ++f) {
        const FloorGrid& g = asset.floors[f].grid;
        // indexOnMap is raised before use, so the map's places count from 1 across all floors.
        for (int32_t y = g.yMin; y < g.yMax; ++y)
            for (int32_t x = g.xMin; x < g.xMax; ++x)
                if (g.HasTile(x, y)) out.emplace_back(int32_t(f), ++indexOnMap, CellPos{x, y});
    }
    if (withTutorial)
        for (int i = 0; i < 3; ++i) out.emplace_back(kTutorialFloor, kTutorialFirstIndex + i, kTutorialCells[i]);
    return out;
}

BoardLayout MakeBoardLayout(const LevelAsset& asset, bool withTutorial) {
    std::vector<engine::Vec2> offsets;
    for (const LevelFloor& f : asset.floors) offsets.push_back(f.offset);
    return MakeBoardLayout(ReadPlaces(asset, withTutorial), offsets);
}

// ------------------------------------------------------------------ board

BoardRules::BoardRules(const BoardLayout& layout, std::vector<ITEM_TYPE> kinds)
    : layout_(&layout), kinds_(std::move(kinds)), cover_(layout, true) {
    const size_t n = size_t(layout.Count());
    // Tiles without a kind get ITEM_1, and surplus kinds are dropped, so any tile number can index
    // kinds_.
    kinds_.resize(n, ITEM_1);
    where_.assign(n, TileWhere::FLOOR);
    floorOrder_.assign(size_t(std::max(layout.floorCount, 0)), {});
    for (size_t t = 0; t < n; ++t) {
        const int f = layout.places[t].floorIndex;
        if (f >= 0 && size_t(f) < floorOrder_.size()) floorOrder_[size_t(f)].push_back(int(t));
    }
    onFloors_ = int(n);
    tray_.reserve(SLOT_COUNT);
    undo_.reserve(SLOT_COUNT);
}

// Lowest floor first, each floor in its current list order. SetShuffle and AI_Suggest both depend
// on this order, so a change alters shuffles and hints.
void BoardRules::CollectBoardTiles(std::vector<int>& out) const {
    out.clear();
    for (const std::vector<int>& floor : floorOrder_) out.insert(out.end(), floor.begin(), floor.end());
}

void BoardRules::FreeTiles(std::vector<int>& out) const {
    out.clear();
    for (const std::vector<int>& floor : floorOrder_)
        for (int t : floor)
            if (!cover_.IsCovered(t)) out.push_back(t);
}

// Places a tile right behind the last of its kind, or at the end, which keeps kinds together. In
// the tray A A B another A goes to index 2, and a C to index 3.
int BoardRules::FindIndexAddItemTileSlot(ITEM_TYPE kind) const {
    for (size_t i = tray_.size(); i-- > 0;)
        if (kinds_[size_t(tray_[i])] == kind) return int(i) + 1;
    return int(tray_.size());
}

int BoardRules::CountItemTileSlot_Have_ItemData(ITEM_TYPE kind) const {
    int c = 0;
    for (int t : tray_) c += kinds_[size_t(t)] == kind;
    return c;
}

// Leaves where_ alone: the caller sets it to SLOT or GONE, depending on where the tile goes.
void BoardRules::LiftFromFloor(int t) {
    const int f = layout_->places[size_t(t)].floorIndex;
    if (f >= 0 && size_t(f) < floorOrder_.size()) std::erase(floorOrder_[size_t(f)], t);
    // Tiles below it lose one cover.
    cover_.Lift(t);
    --onFloors_;
}

void BoardRules::PutOnFloor(int t) {
    const int f = layout_->places[size_t(t)].floorIndex;
    // A returned tile goes to the end of its floor's list, not to its former place, so later
    // shuffles and hints meet it there.
    if (f >= 0 && size_t(f) < floorOrder_.size()) floorOrder_[size_t(f)].push_back(t);
    where_[size_t(t)] = TileWhere::FLOOR;
    // Covered by the higher tiles on it now, and covering the lower ones again.
    cover_.Put(t);
    ++onFloors_;
}

// Checks nothing; callers make sure that the tile is on a floor and may enter the tray. tray_ is
// grouped by kind while undo_ keeps the order of taking: A, B, A gives the tray A A B but undoes
// as A, B, A from the back.
void BoardRules::TakeIntoTray(int t) {
    LiftFromFloor(t);
    where_[size_t(t)] = TileWhere::SLOT;
    const int i = FindIndexAddItemTileSlot(kinds_[size_t(t)]);
    tray_.insert(tray_.begin() + i, t);
    undo_.push_back(t);
}

int BoardRules::ClearTriple(ITEM_TYPE kind, int (&cleared)[3]) {
    // The first three of the landed tile's kind in tray order clear, tiles still flying included.
    int m = 0;
    for (int s : tray_)
        if (kinds_[size_t(s)] == kind && m < MATCH_COUNT) cleared[m++] = s;
    // Fewer than three change nothing, though cleared may already hold one or two tiles; read it
    // only when the result is 3.
    if (m < MATCH_COUNT) return 0;
    // The triple is gathered before anything is erased, since erasing inside the loop above would
    // disturb its walk over tray_. Leaving undo_ as well means that a cleared tile cannot be
    // brought back.
    for (int s : cleared) {
        std::erase(tray_, s);
        std::erase(undo_, s);
        where_[size_t(s)] = TileWhere::GONE;
    }
    ++triples_;
    return MATCH_COUNT;
}

// A win needs a triple to clear while no tile is left on the floors; the tray's own contents are
// not examined.
void BoardRules::LandAtRest(ITEM_TYPE kind) {
    int cleared[MATCH_COUNT];
    if (ClearTriple(kind, cleared) > 0 && onFloors_ == 0) result_ = BoardResult::WIN;
}

bool BoardRules::CheckGameOver() const {
    // With seven slots, A A B B C C D is lost, while A A A B B C C still waits for a landing.
    if (int(tray_.size()) < SLOT_COUNT) return false;
    // Three or more of a kind in the tray always have one still in flight (a landed third clears
    // at once), so the tray is not lost: that landing clears three.
    for (int s : tray_)
        if (CountItemTileSlot_Have_ItemData(kinds_[size_t(s)]) >= MATCH_COUNT) return false;
    return true;
}

void BoardRules::LoseWhenStuck() {
    // Testing for PLAYING first keeps a win from being turned into a loss.
    if (result_ == BoardResult::PLAYING && CheckGameOver()) result_ = BoardResult::LOSE;
}

bool BoardRules::SetTouchItemTile(int t) {
    // The range test stands before IsFree, which is asked about a tile number. A refused tap
    // changes nothing.
    if (result_ != BoardResult::PLAYING || t < 0 || t >= Count() || !IsFree(t) || !IsItemTileMoveToSlot()) return false;
    TakeIntoTray(t);
    LandAtRest(kinds_[size_t(t)]);
    // Judged after the landing, so a tile that completes a triple in the last slot has already
    // made room.
    LoseWhenStuck();
    return true;
}

// Asks only that the tile is on a floor, not that it is free, because hints may take covered
// tiles. The caller lands it later with Land.
int BoardRules::AddItemSlot(int t) {
    if (result_ != BoardResult::PLAYING || t < 0 || t >= Count() || where_[size_t(t)] != TileWhere::FLOOR ||
        !IsItemTileMoveToSlot())
        return -1;
    // Read before the take: afterwards the search would find the new tile itself and answer one
    // too high.
    const int i = FindIndexAddItemTileSlot(kinds_[size_t(t)]);
    TakeIntoTray(t);
    return i;
}

// The tile skips the tray and undo_, so no undo returns it, and the triple count stays as it was.
void BoardRules::RemoveFromPlay(int t) {
    if (t < 0 || t >= Count() || where_[size_t(t)] != TileWhere::FLOOR) return;
    LiftFromFloor(t);
    where_[size_t(t)] = TileWhere::GONE;
}

int BoardRules::Land(int t, int (&cleared)[3]) {
    if (t < 0 || t >= Count()) return 0;
    // Goes by kind, not by tile: with three of a kind in flight the first landing clears all
    // three, and the other two landings then find fewer than three and return 0.
    return ClearTriple(kinds_[size_t(t)], cleared);
}

void BoardRules::ReturnToFloor(int t) {
    std::erase(tray_, t);
    std::erase(undo_, t);
    PutOnFloor(t);
}

bool BoardRules::SetUndo() {
    if (result_ != BoardResult::PLAYING || undo_.empty()) return false;
    // The tile number is passed by value, so erasing it from undo_ inside the call does no harm.
    ReturnToFloor(undo_.back());
    return true;
}

// Unlike SetUndo this also works on a lost board, which it puts back into play. Each pass removes
// one entry from undo_, newest first, so the loop ends; a won board stays won.
void BoardRules::SetUndoAll() {
    while (!undo_.empty()) ReturnToFloor(undo_.back());
    if (result_ == BoardResult::LOSE) result_ = BoardResult::PLAYING;
}

// Permutes the kinds among the tiles still on the floors; the tray is left out, and the number of
// tiles of each kind stays the same.
void BoardRules::SetShuffle(const RangeDraw& draw) {
    std::vector<int> tiles, order;
    CollectBoardTiles(tiles);
    DrawOrder(int(tiles.size()), draw, order);
    std::vector<ITEM_TYPE> drawn;
    drawn.reserve(tiles.size());
    // Copied out first, since writing in place would overwrite kinds still to be read: A B C with
    // the order 2, 0, 1 becomes C A B.
    for (int i : order) drawn.push_back(kinds_[size_t(tiles[size_t(i)])]);
    for (size_t i = 0; i < tiles.size(); ++i) kinds_[size_t(tiles[i])] = drawn[i];
}

// Returns the tiles to take, in order, or nothing, and leaves the board as it is. The number of
// tiles in the tray decides which rules may apply. When tappable is given, it replaces the cover
// relation as the test for a free tile.
std::vector<int> BoardRules::AI_Suggest(SuggestTrace* trace, const std::vector<bool>* tappable) const {
    SuggestTrace ignored;
    SuggestTrace& tr = trace ? *trace : ignored;
    tr = {};
    if (result_ != BoardResult::PLAYING) return {};
    std::vector<int> tiles;
    CollectBoardTiles(tiles);
    // Both maps are filled walking the board from the last tile to the first.
    KindLists touchable, all;
    // Through this backward walk the front of a kind's list is its last tile in board order, from
    // the highest floor, and the back is its first, from the lowest.
    for (size_t i = tiles.size(); i-- > 0;) {
        const int t = tiles[i];
        all.Add(kinds_[size_t(t)], t);
        const bool free = tappable ? size_t(t) < tappable->size() && (*tappable)[size_t(t)] : !cover_.IsCovered(t);
        if (free) touchable.Add(kinds_[size_t(t)], t);
    }
    const size_t s = tray_.size();
    // 1. Complete a pair or a single from free tiles.
    if (s > 0) {
        std::vector<ITEM_TYPE> met;
        for (int slot : tray_) {
            const ITEM_TYPE k = kinds_[size_t(slot)];
            // A repeated kind ends the walk instead of being skipped: with the tray A A B and no
            // free A, B is not tried and the next rule takes over.
            if (std::find(met.begin(), met.end(), k) != met.end()) break;
            met.push_back(k);
            const int c = CountItemTileSlot_Have_ItemData(k);
            const std::vector<int>& free = touchable.Get(k);
            // The limits leave room for what is taken: a pair needs one of the seven slots, a
            // single needs two.
            if (c == 2 && s <= 6 && free.size() >= 1) return tr.rule = 1, std::vector<int>{free[0]};
            if (c == 1 && s <= 5 && free.size() >= 2) return tr.rule = 1, std::vector<int>{free[0], free[1]};
        }
    }
    // 2. A whole triple, free tiles first.
    if (s < 5) {
        tr.rule = 2;
        for (const auto& [kind, list] : touchable.entries)
            if (list.size() >= 3) return {list[0], list[1], list[2]};
        for (const auto& [kind, list] : all.entries)
            if (list.size() >= 3) return {list[0], list[1], list[2]};
        return {};
    }
    // 3. One tile for a pair in the tray, free or not.
    if (s == 6) {
        tr.rule = 3;
        std::vector<ITEM_TYPE> met;
        for (int slot : tray_) {
            const ITEM_TYPE k = kinds_[size_t(slot)];
            if (std::find(met.begin(), met.end(), k) != met.end()) return {};
            met.push_back(k);
            if (CountItemTileSlot_Have_ItemData(k) == 2) {
                tr.pairFound = true;
                // The trace keeps the pair even when the board has no tile of its kind left and
                // the hint comes out empty.
                tr.pairKind = k;
                const std::vector<int>& list = all.Get(k);
                if (!list.empty()) return {list.back()};
            }
        }
        return {};
    }
    // 4. Two tiles, free or not.
    if (s == 5) {
        tr.rule = 4;
        // Takes the first tray kind with two tiles on the board, which fills the tray exactly: 5 +
        // 2 = 7.
        for (int slot : tray_) {
            const std::vector<int>& list = all.Get(kinds_[size_t(slot)]);
            if (list.size() >= 2) return {list[list.size() - 1], list[list.size() - 2]};
        }
        return {};
    }
    // 5. A full tray has no room.
    return {};
}

bool BoardRules::SetSuggest() {
    const std::vector<int> h = AI_Suggest();
    if (h.empty()) return false;
    // The hint takes its tiles a tenth of a second apart, each flight lasts longer: every tile is in
    // the tray before the first one lands, and they land in the order they were taken.
    std::vector<ITEM_TYPE> landing;
    for (int t : h) {
        if (where_[size_t(t)] != TileWhere::FLOOR || !IsItemTileMoveToSlot()) break;
        TakeIntoTray(t);
        landing.push_back(kinds_[size_t(t)]);
    }
    // For a whole triple the first landing clears all three tiles, and the remaining landings of
    // that kind find nothing to clear.
    for (ITEM_TYPE k : landing) LandAtRest(k);
    LoseWhenStuck();
    return true;
}

void BoardRules::Revive(const RangeDraw& draw) {
    // The tray is emptied first so that its tiles take part in the shuffle.
    SetUndoAll();
    SetShuffle(draw);
}

}  // namespace rules
