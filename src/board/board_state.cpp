/*
 * Writes the board into the automation state by reading two sources: floor tiles come from the
 * scene through FloorTiles, while tray and undo come from the slot lists the board builds from its
 * rules. A tile's node name is the same in all three lists, so a reader can follow one tile from
 * floor to tray.
 */
#include "board/board_state.h"

#include <nlohmann/json.hpp>

#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "board/item_tile_slot.h"
#include "rules/level_validate.h"
#include "engine/app.h"

namespace {

// Screen centre of a node in reference pixels: through the renderer when there is one, else
// through the board camera's fixed framing (headless tests without a renderer).
engine::Vec2 ScreenOf(const engine::Node& node) {
    engine::Vec2 p;
    auto& app = engine::App::Get();
    if (app.nodeToScreen && app.nodeToScreen(node, p)) return p;
    const engine::Vec3 w = node.WorldPosition();
    // The world origin lands in the middle of the reference picture. World y grows upwards and
    // pixel y downwards, hence the minus: y = 1 lies PIXELS_PER_UNIT above the middle.
    return {level_screen::REFERENCE_WIDTH_PX * 0.5f + w.x * level_screen::PIXELS_PER_UNIT,
            level_screen::REFERENCE_HEIGHT_PX * 0.5f - w.y * level_screen::PIXELS_PER_UNIT};
}

// Kind 0 stands for a tile without item data, as real kinds start at 1.
nlohmann::json TileBrief(const ItemTile& t) {
    return {{"name", t.GetNode()->Name()},
            {"kind", t.itemData ? int(t.itemData->itemType) : 0},
            {"state", std::string(EnumName(t.itemTileState))}};
}

}  // namespace

void WriteBoardState(nlohmann::json& state, const GameLevelManager* board) {
    if (!board) return;
    std::vector<ItemTile*> tiles;
    board->FloorTiles(tiles);
    nlohmann::json list = nlohmann::json::array();
    for (const ItemTile* t : tiles) {
        // Each position is taken now, so a tile still moving reports where it is at this moment.
        const engine::Vec2 p = ScreenOf(*t->GetNode());
        list.push_back({{"name", t->GetNode()->Name()},
                        {"kind", t->itemData ? int(t->itemData->itemType) : 0},
                        {"floor", t->floorIndex},
                        {"cell", {t->posTile.x, t->posTile.y}},
                        {"state", std::string(EnumName(t->itemTileState))},
                        {"covered", t->IsUnderAnother()},
                        {"touchable", t->IsTouchable()},
                        {"x", p.x},
                        {"y", p.y}});
    }
    state["board"] = {{"floors", board->FloorCount()}, {"tiles", std::move(list)}};
    nlohmann::json tray = nlohmann::json::array();
    // Slots without a tile are passed over, so an entry's place in the list is not a slot number.
    for (const ItemTileSlot* s : board->TraySlots())
        if (s->itemTile) tray.push_back(TileBrief(*s->itemTile));
    state["tray"] = std::move(tray);
    nlohmann::json undo = nlohmann::json::array();
    for (const ItemTileSlot* s : board->UndoSlots())
        if (s->itemTile) undo.push_back(s->itemTile->GetNode()->Name());
    state["undo"] = std::move(undo);
}
